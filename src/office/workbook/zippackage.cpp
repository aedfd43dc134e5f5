/*
 * Unpacks a zip held in memory into named parts and packs such a list back, both through libzip.
 * Reading goes entry by entry: the stated size is checked before the buffer is allocated, then
 * exactly that many bytes are inflated into it. Writing collects the parts in an archive over a
 * memory source, closes the archive into that source and reads the bytes out again.
 */
#include "office/workbook/zippackage.h"

#include <zip.h>

#include <memory>

namespace office {

namespace {

constexpr zip_int64_t kMaxEntries = 10000;
// The limit is 268435456 bytes for the entries together, not for one entry.
constexpr zip_uint64_t kMaxUnpacked = zip_uint64_t(256) * 1024 * 1024;

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString zipError(zip_error_t* e) {
  return QString::fromLocal8Bit(zip_error_strerror(e));
}

}  // namespace

bool readZipPackage(const QByteArray& file, std::vector<PackagePart>* parts, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Parts read before a failure stay in the list, so it is complete only when the function returns
  // true.
  parts->clear();
  zip_error_t ze;
  zip_error_init(&ze);
  // The 0 leaves the bytes with the caller: libzip reads straight from `file`, which has to
  // outlive the archive.
  zip_source_t* source =
      zip_source_buffer_create(file.constData(), static_cast<zip_uint64_t>(file.size()), 0, &ze);
  if (!source) return fail(zipError(&ze));
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &ze));
  if (!archive) {
    // A failed open leaves the source with us; after a successful one the archive owns it and
    // frees it when discarded.
    zip_source_free(source);
    const QString why = zipError(&ze);
    zip_error_fini(&ze);
    return fail(why);
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || count > kMaxEntries) return fail(QStringLiteral("too many zip entries"));
  zip_uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      return fail(QStringLiteral("a zip entry cannot be read"));
    total += st.size;
    // The entry's size is tested on its own as well, because a huge one can wrap the 64-bit sum: 1
    // + (2^64 - 1) gives 0, which would pass as a total.
    if (st.size > kMaxUnpacked || total > kMaxUnpacked)
      return fail(QStringLiteral("the package unpacks to too much data"));
    PackagePart part{QString::fromUtf8(st.name), {}};
    std::unique_ptr<zip_file_t, FileCloser> f(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f) return fail(QStringLiteral("zip entry %1 cannot be opened").arg(part.name));
    part.data.resize(static_cast<qsizetype>(st.size));
    zip_uint64_t got = 0;
    // zip_fread may return less than asked for, so reading goes on from `got`. A 0 before the
    // stated size is reached means the data is shorter than the directory says, and counts as
    // damage.
    while (got < st.size) {
      const zip_int64_t n = zip_fread(f.get(), part.data.data() + got, st.size - got);
      if (n <= 0) return fail(QStringLiteral("zip entry %1 is damaged").arg(part.name));
      got += static_cast<zip_uint64_t>(n);
    }
    parts->push_back(std::move(part));
  }
  return true;
}

QByteArray writeZipPackage(const std::vector<PackagePart>& parts, QString* error) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!buffer) {
    if (error) *error = zipError(&ze);
    return {};
  }
  zip_source_keep(buffer);  // we read the written archive out of it after closing
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
  auto fail = [&](const QString& why) {
    if (archive) zip_discard(archive);
    zip_source_free(buffer);
    if (error) *error = why;
    return QByteArray();
  };
  if (!archive) return fail(zipError(&ze));
  for (const PackagePart& part : parts) {
    // The part's bytes are not copied here; libzip reads them in zip_close, so `parts` must stay
    // unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, part.data.constData(),
                                           static_cast<zip_uint64_t>(part.data.size()), 0);
    if (!data) return fail(QString::fromLocal8Bit(zip_strerror(archive)));
    if (zip_file_add(archive, part.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive takes over the data source only when the add succeeds.
      zip_source_free(data);
      return fail(QString::fromLocal8Bit(zip_strerror(archive)));
    }
  }
  if (zip_close(archive) != 0) return fail(QString::fromLocal8Bit(zip_strerror(archive)));
  // A successful close has freed the archive, so fail() must not discard it again; after a failed
  // close it is still open and fail() does discard it.
  archive = nullptr;
  QByteArray out;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
    return fail(QStringLiteral("the written package cannot be read back"));
  out.resize(static_cast<qsizetype>(st.size));
  const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  if (n != static_cast<zip_int64_t>(st.size)) {
    if (error) *error = QStringLiteral("the written package cannot be read back");
    return {};
  }
  return out;
}

}  // namespace office
