// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds vellumo-xls-reader, the separate process that reads .xls workbooks.
#pragma once

#include <QString>

namespace vellumo {

// The reader program: the one set with SetXlsReaderProgram, else "vellumo-xls-reader" beside the running
// executable, else the installed one in "../libexec/vellumo/" from it; empty without a QCoreApplication.
QString XlsReaderProgram();
// Points the .xls reader at another copy of the program (tests and fuzz targets use the build's copy);
// an empty path restores the default.
void SetXlsReaderProgram(const QString &path);

} // namespace vellumo
