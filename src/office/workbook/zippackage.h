#pragma once
// A zip package (the container of .xlsx files) held in memory as its entries in file order.

#include <QByteArray>
#include <QString>
#include <vector>

namespace office {

struct PackagePart {
  QString name;
  QByteArray data;
};

// False with the reason for anything that is not a readable zip, or that would unpack to more
// than a workbook can sensibly hold (a zip bomb fails here, before its data is inflated).
bool readZipPackage(const QByteArray& file, std::vector<PackagePart>* parts, QString* error);
// Empty with the reason when the package cannot be written.
QByteArray writeZipPackage(const std::vector<PackagePart>& parts, QString* error);

}  // namespace office
