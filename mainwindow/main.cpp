/*
 * The program's entry point; DesignerStart::run() does the work and gives the exit code.
 */
#include "designerstart.h"

int main(int argc, char **argv)
{
    return DesignerStart::run(argc, argv);
}
