#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

constexpr std::uintmax_t kNoSizeLimit = std::numeric_limits<std::uintmax_t>::max();

// The most the game takes of a small file of its own (the settings, the
// picture beside a save): far beyond any it writes, and a bound on what a
// damaged or foreign file can make it hold.
constexpr std::uintmax_t kMaxSmallFileBytes = std::uintmax_t{4} << 20;

// The whole file as bytes. A path that begins with "<embedded>/" is served from
// the embedded file table. A file of more than `limit` bytes is refused as soon
// as its size or its bytes show it (a file that never ends, such as some of
// /proc, included). Failure: one error line and an empty optional.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path,
                                                  std::uintmax_t limit = kNoSizeLimit);

// readFile, with the bytes read straight into a string.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::uintmax_t limit = kNoSizeLimit);

// readTextFile for a reader that needs only some of a large file: the bytes
// are handed to `take` in pieces of at most 64 KiB, in order, and not kept.
// `take` returns false to stop, which makes the result false without a line
// (the reader says why). Failure to read: readFile's line and false.
bool readFilePieces(const std::filesystem::path& path, std::uintmax_t limit,
                    const std::function<bool(std::string_view)>& take);

// The most a tool takes of one input file (a route, a play script, a steps
// file, a trace's state.jsonl): far beyond any real one, and a bound on what a
// damaged file can make the program hold.
constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t{64} << 20;

// Why a tool's input file was not read.
enum class InputFailure { Absent, NotRegular, TooLarge, Unreadable };

// A tool's input file as text, read as readTextFile reads (the embedded table,
// regular files only), but refused when it holds more than `limit` bytes, and
// without a line of its own: the mode names the file in its own error line,
// told why in `failure` when it asks, and in `why` the system's words for what
// failed (or the limit that refused it).
std::optional<std::string> readInputText(const std::filesystem::path& path,
                                         std::uintmax_t limit = kMaxInputBytes, InputFailure* failure = nullptr,
                                         std::string* why = nullptr);

// A regular file on disk open for reading at any place, through the system's
// own calls, so that a read that fails is told from the end of the file (a
// stream takes the one for the other under some standard libraries).
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False, with why in `failure` and the system's words in `why`, for a file
  // that is not there, is no regular file or cannot be opened.
  bool open(const std::filesystem::path& path, InputFailure* failure = nullptr, std::string* why = nullptr);
  // The size when it was opened.
  std::uintmax_t size() const { return size_; }
  // Up to `count` bytes from `offset`, fewer only at the end of the file;
  // nothing, with the system's words in `why`, when a read fails.
  std::optional<std::size_t> read(std::uintmax_t offset, void* into, std::size_t count, std::string* why = nullptr);

 private:
  int fd_ = -1;
  std::uintmax_t size_ = 0;
};

// What a replacement of a file cannot keep as it was: the file's identity on
// its device and the time of its last change of any kind, beside its size and
// modification time. For caches of what a file held.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uintmax_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::int64_t changed = 0;   // nanoseconds since the epoch
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// Of a regular file, links followed; nothing for anything else, or when its
// status cannot be read.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// Writes the whole vector as the file's new content, creating missing parent
// folders. The content is written to a temporary file in the same folder and
// renamed over the target once complete, so that on failure the previous file
// stays untouched. Failure: one error line, with the system's words for what
// failed, and false.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// writeFile without creating parent folders and without a log line, for
// writers that report a failure in their own words: the system's words for
// what failed go to `why` when it is given. The temporary file has one name
// per target, ".NAME.tmp" beside it, reused by the next write when a killed
// run left it behind; another name is taken while another writer holds it or
// when it is no plain file of one name that its owner may write. It is
// flushed to the disk (the drive's cache too where the system can say so)
// before the rename. Only a regular file (or nothing) is replaced:
// a folder, a device or a pipe at the path fails the write.
bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                 std::string* why = nullptr);

}  // namespace core
