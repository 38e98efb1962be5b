#include "scanner/scanner_link.h"

ScannerLink& TheScannerLink() {
    static ScannerLink link = {};
    return link;
}
