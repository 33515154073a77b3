#include "messageboxstyle.h"

#include <QFile>

const QString MessageBoxStyle::ResourcePath = QStringLiteral(":/styles/messagebox.qss");

QString MessageBoxStyle::sheet()
{
    QFile file(ResourcePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
