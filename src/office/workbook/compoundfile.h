#pragma once
// The compound file container of .xls workbooks: a little FAT file system of sectors with a
// directory of storages and streams, small streams packed into a mini stream. Read whole into
// memory; written back as a fresh layout that keeps every directory entry (names, class ids, times,
// tree links) and every stream's bytes, so streams we do not understand survive a save unchanged.

#include <QByteArray>
#include <QString>
#include <vector>

namespace office {

class CompoundFile {
 public:
  // Fails (false, with the reason) on anything that is not a sound compound file: bad signature,
  // sector chains that leave the file or loop, sizes beyond what the file holds.
  bool read(const QByteArray& file, QString* error);
  QByteArray write() const;

  // The stream of that name among the root storage's children (names compare case-insensitively,
  // as the format says), or -1.
  int findRootStream(const QString& name) const;
  const QByteArray& streamData(int entry) const { return entries_[entry].data; }
  void setStreamData(int entry, QByteArray data) { entries_[entry].data = std::move(data); }

 private:
  struct Entry {
    QByteArray raw;  // the 128 bytes of the directory entry as read
    int type = 0;    // 0 unused, 1 storage, 2 stream, 5 root
    QString name;
    QByteArray data;  // a stream's bytes
  };
  std::vector<Entry> entries_;
  int sectorShift_ = 9;
  QByteArray headerClsid_;
};

}  // namespace office
