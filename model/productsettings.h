#pragma once

// The chosen product's parameters, filled by the new-project wizard.
struct ProductSettings
{
    double basePrice = 0.0;
    double pagePrice = 0.0;
    int minPages = 0;
    int maxPages = 0;
    int incremento = 0;
    int pagesPerInsertion = 1;
};
