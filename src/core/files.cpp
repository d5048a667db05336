#include "core/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/embedded.h"
#include "core/log.h"

namespace core {

namespace {

constexpr char kEmbeddedPrefix[] = "<embedded>/";
constexpr std::size_t kEmbeddedPrefixLength = sizeof(kEmbeddedPrefix) - 1;

// A name in the target's folder that no other writer uses: a hidden name made
// from the target's, a random part drawn once per run and a counter.
std::filesystem::path uniqueBeside(const std::filesystem::path& target) {
  static const std::uint64_t run = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  static std::atomic<std::uint64_t> counter{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%016llx.%llu.tmp", static_cast<unsigned long long>(run),
                static_cast<unsigned long long>(counter++));
  std::filesystem::path name = "." + target.filename().string() + suffix;
  return target.has_parent_path() ? target.parent_path() / name : name;
}

// False, with the system's words for the error in `why` when asked.
bool failed(std::string* why, int error) {
  if (why) *why = std::strerror(error != 0 ? error : EIO);
  return false;
}

#if defined(__unix__) || defined(__APPLE__)

// The one temporary name of a target, which every write of it uses in turn:
// what a killed run left there is taken over by the next write of the file.
std::filesystem::path sharedBeside(const std::filesystem::path& target) {
  std::filesystem::path name = "." + target.filename().string() + ".tmp";
  return target.has_parent_path() ? target.parent_path() / name : name;
}

// Sets errno on every failure, a write that makes no progress included.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// On macOS fsync hands the bytes to the drive, whose cache may still lose them
// at a power cut; F_FULLFSYNC asks the drive to write them through. File
// systems that cannot do that refuse it, and get the plain fsync.
bool flushToDisk(int fd) {
#ifdef F_FULLFSYNC
  if (::fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
  return ::fsync(fd) == 0;
}

// The shared temporary file, emptied, locked for this write alone; -1 when
// another writer holds it, or when it is anything but a plain file of its own
// (a pipe, which would take the content and never give it back, or a file with
// another name, whose content would change under it) that its owner may write
// (a privileged writer could, and the new file would be read-only). The open
// never waits: a pipe without a reader refuses it at once. The lock dies with the process
// that held it, so a killed run's file is free to reuse.
int openShared(const std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_nlink != 1 || (held.st_mode & S_IWUSR) == 0) {
      ::close(fd);
      return -1;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      ::close(fd);
      return -1;
    }
    // Between the open and the lock the writer before may have renamed this
    // file into place, and another may have made a new one under the name:
    // the lock must hold the file that the name still gives.
    struct stat named {};
    if (::lstat(temporary.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      if (::ftruncate(fd, 0) == 0) return fd;
      ::close(fd);
      return -1;
    }
    ::close(fd);
  }
  return -1;
}

bool writeBeside(const std::filesystem::path& target, std::optional<std::filesystem::perms> keep,
                 const std::vector<std::uint8_t>& bytes, std::string* why) {
  std::filesystem::path temporary = sharedBeside(target);
  int fd = openShared(temporary);
  if (fd < 0) {
    temporary = uniqueBeside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return failed(why, errno);
  }
  // Keep the old file's permissions (a private save stays private).
  if (keep) ::fchmod(fd, static_cast<mode_t>(*keep) & 07777);
  // Renamed while the file is still open, and so locked: no other writer can
  // take the name over before it is gone.
  int error = 0;
  if (!writeAll(fd, bytes) || !flushToDisk(fd) || std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error == 0 || failed(why, error);
}

#else

bool writeBeside(const std::filesystem::path& target, std::optional<std::filesystem::perms> keep,
                 const std::vector<std::uint8_t>& bytes, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path temporary = uniqueBeside(target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return failed(why, errno);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    out.close();
    if (out.fail()) {
      const int error = errno;
      fs::remove(temporary, ec);
      return failed(why, error);
    }
  }
  if (keep) fs::permissions(temporary, *keep, fs::perm_options::replace, ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    if (why) *why = ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

#endif

// Why a file was not had, for the line readFile writes.
enum class Read { Ok, NotEmbedded, Absent, NotRegular, CannotOpen, TooLarge, Failed, Stopped };

constexpr std::size_t kPiece = std::size_t{1} << 16;

// A file beyond the limit, by its size or by the bytes it yields: the limit is
// counted again as they come, for a file that grows while it is read or
// reports no size (some of /proc never ends).
Read tooLarge(std::uintmax_t limit, std::string* why) {
  if (why) *why = "more than " + std::to_string(limit) + " bytes";
  return Read::TooLarge;
}

// The embedded entry (`entry` set) or the open disk file of a path, within
// the limit. Only a regular file has an end to read to: a folder fails on its
// first read, a device may never end, and a pipe may never deliver.
Read openSource(const std::filesystem::path& path, std::uintmax_t limit, const EmbeddedFile*& entry, InputFile& file,
                std::string* why) {
  const std::string text = path.string();
  if (text.compare(0, kEmbeddedPrefixLength, kEmbeddedPrefix) == 0) {
    entry = embeddedFile(text.substr(kEmbeddedPrefixLength));
    if (entry == nullptr) return Read::NotEmbedded;
  } else {
    InputFailure failure = InputFailure::Absent;
    if (!file.open(path, &failure, why)) {
      if (failure == InputFailure::Absent) return Read::Absent;
      return failure == InputFailure::NotRegular ? Read::NotRegular : Read::CannotOpen;
    }
  }
  return (entry ? entry->size : file.size()) > limit ? tooLarge(limit, why) : Read::Ok;
}

// The whole file into a vector of bytes or a string, read straight into it. A
// read that fails (a failing disk or share) is no end of the file.
template <class Buffer>
Read readWhole(const std::filesystem::path& path, std::uintmax_t limit, Buffer& bytes, std::string* why) {
  const EmbeddedFile* entry = nullptr;
  InputFile file;
  const Read opened = openSource(path, limit, entry, file, why);
  if (opened != Read::Ok) return opened;
  if (entry) {
    bytes.assign(entry->data, entry->data + entry->size);
    return Read::Ok;
  }
  // Room beyond the size the file reports, so that its end (or its growth)
  // shows in the first read, and a file that reports no size is read in
  // pieces of some size (some of /proc refuse a read of a few bytes).
  std::size_t have = 0;
  bytes.resize(static_cast<std::size_t>(file.size()) + kPiece);
  for (;;) {
    if (have == bytes.size()) bytes.resize(have + std::max(have / 2, kPiece));
    const std::optional<std::size_t> n = file.read(have, &bytes[have], bytes.size() - have, why);
    if (!n) {
      bytes.clear();
      return Read::Failed;
    }
    if (*n == 0) break;
    have += *n;
    if (have > limit) {
      bytes.clear();
      return tooLarge(limit, why);
    }
  }
  bytes.resize(have);
  return Read::Ok;
}

Read readInPieces(const std::filesystem::path& path, std::uintmax_t limit,
                  const std::function<bool(std::string_view)>& take, std::string* why) {
  const EmbeddedFile* entry = nullptr;
  InputFile file;
  const Read opened = openSource(path, limit, entry, file, why);
  if (opened != Read::Ok) return opened;
  if (entry) {
    const auto* data = reinterpret_cast<const char*>(entry->data);
    for (std::size_t at = 0; at < entry->size; at += kPiece)
      if (!take(std::string_view(data + at, std::min<std::size_t>(kPiece, entry->size - at)))) return Read::Stopped;
    return Read::Ok;
  }
  std::vector<char> piece(kPiece);
  for (std::uintmax_t have = 0;;) {
    const std::optional<std::size_t> n = file.read(have, piece.data(), piece.size(), why);
    if (!n) return Read::Failed;
    if (*n == 0) return Read::Ok;
    have += *n;
    if (have > limit) return tooLarge(limit, why);
    if (!take(std::string_view(piece.data(), *n))) return Read::Stopped;
  }
}

// readFile's one line for a file it could not have.
void report(const std::filesystem::path& path, Read read, const std::string& why) {
  const std::string text = path.string();
  const char* name = text.c_str();
  switch (read) {
    case Read::Ok:
    case Read::Stopped: break;
    case Read::NotEmbedded: log(LogLevel::Error, "%s is not embedded", name); break;
    case Read::Absent:
    case Read::NotRegular:
    case Read::CannotOpen: log(LogLevel::Error, "cannot open %s", name); break;
    case Read::TooLarge:
    case Read::Failed: log(LogLevel::Error, "cannot read %s: %s", name, why.c_str()); break;
  }
}

// readWhole, with readFile's line for a file it could not have.
template <class Buffer>
std::optional<Buffer> readReported(const std::filesystem::path& path, std::uintmax_t limit) {
  Buffer bytes;
  std::string why;
  const Read read = readWhole(path, limit, bytes, &why);
  if (read == Read::Ok) return bytes;
  report(path, read, why);
  return std::nullopt;
}

}  // namespace

bool InputFile::open(const std::filesystem::path& path, InputFailure* failure, std::string* why) {
  InputFailure ignored = InputFailure::Absent;
  InputFailure& said = failure ? *failure : ignored;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const auto notRegular = [&](const struct stat& status) {
    said = InputFailure::NotRegular;
    if (why) *why = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return false;
  };
  // Anything but a regular file is refused before it is opened (opening a
  // device can do something), and again once open, in case the name was
  // given to another file meanwhile. The open does not wait: a pipe put there
  // without a writer would block it.
  const auto cannotHave = [&](int error) {
    said = error == ENOENT || error == ENOTDIR ? InputFailure::Absent : InputFailure::Unreadable;
    return failed(why, error);
  };
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return cannotHave(errno);
  if (!S_ISREG(status.st_mode)) return notRegular(status);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return cannotHave(error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return notRegular(status);
  }
  fd_ = fd;
  size_ = static_cast<std::uintmax_t>(status.st_size);
  return true;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::size_t> InputFile::read(std::uintmax_t offset, void* into, std::size_t count, std::string* why) {
  std::size_t done = 0;
  while (done < count) {
    if (offset + done > static_cast<std::uintmax_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t n = ::pread(fd_, static_cast<char*>(into) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed(why, fd_ < 0 ? EBADF : errno);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const auto nanoseconds = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
  };
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = static_cast<std::uintmax_t>(status.st_size);
#ifdef __APPLE__
  identity.modified = nanoseconds(status.st_mtimespec);
  identity.changed = nanoseconds(status.st_ctimespec);
#else
  identity.modified = nanoseconds(status.st_mtim);
  identity.changed = nanoseconds(status.st_ctim);
#endif
  return identity;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path, std::uintmax_t limit) {
  return readReported<std::vector<std::uint8_t>>(path, limit);
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::uintmax_t limit) {
  return readReported<std::string>(path, limit);
}

bool readFilePieces(const std::filesystem::path& path, std::uintmax_t limit,
                    const std::function<bool(std::string_view)>& take) {
  std::string why;
  const Read read = readInPieces(path, limit, take, &why);
  report(path, read, why);
  return read == Read::Ok;
}

std::optional<std::string> readInputText(const std::filesystem::path& path, std::uintmax_t limit,
                                         InputFailure* failure, std::string* why) {
  std::string text;
  std::string said;
  const Read read = readWhole(path, limit, text, &said);
  if (read == Read::Ok) return text;
  if (failure) {
    switch (read) {
      case Read::NotEmbedded:
      case Read::Absent: *failure = InputFailure::Absent; break;
      case Read::NotRegular: *failure = InputFailure::NotRegular; break;
      case Read::TooLarge: *failure = InputFailure::TooLarge; break;
      default: *failure = InputFailure::Unreadable; break;
    }
  }
  if (why) *why = read == Read::NotEmbedded ? "not embedded" : said;
  return std::nullopt;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (path.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  std::string why;
  if (replaceFile(path, bytes, &why)) return true;
  log(LogLevel::Error, "cannot write %s: %s", path.string().c_str(), why.c_str());
  return false;
}

bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(path, ec)) {
    // Replace what the link points to, not the link itself.
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) target = resolved;
  }
  const fs::file_status status = fs::status(target, ec);
  if (fs::is_directory(status)) return failed(why, EISDIR);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A pipe may never be read and a device may never take the bytes, so the
    // write could wait for good; and a file renamed over either would take a
    // name that is not ours to take.
    if (why) *why = "not a regular file";
    return false;
  }
  // The new content goes to a file beside the target and replaces it in one
  // rename only once it is wholly written (and, where the system can say so,
  // on the disk), so a full disk, a crash or a kill halfway leaves the
  // previous file as it was.
  return writeBeside(target, fs::exists(status) ? std::optional<fs::perms>(status.permissions()) : std::nullopt,
                     bytes, why);
}

}  // namespace core
