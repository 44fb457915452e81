// Numbered file units over std::FILE, with a reused read buffer per unit so that reading a
// record costs no allocation once the buffer has grown to the longest record.
#include "common/unit_table.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/io_error.hpp"
#include "common/platform.hpp"

#if defined(__unix__) || defined(__APPLE__)
#define KX_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kChunk = 1 << 16;  // bytes read from the file at a time
constexpr int kMaxUnit = 1 << 20;

// Which file a name reaches: its device and inode, where the system tells them.
struct FileId {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

#ifdef KX_POSIX_FILES
FileId id_of(const struct stat& st) {
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
#endif

FileId id_of_path(const fs::path& path) {
#ifdef KX_POSIX_FILES
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return id_of(st);
#else
    (void)path;
#endif
    return {};
}

FileId id_of_stream(std::FILE* fp) {
#ifdef KX_POSIX_FILES
    struct stat st {};
    if (::fstat(::fileno(fp), &st) == 0) return id_of(st);
#else
    (void)fp;
#endif
    return {};
}

// The absolute path of a name with "." and ".." resolved; the name itself when the working
// directory is not known.
fs::path normal_path(std::string_view name) {
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(name), ec);
    return (ec ? fs::path(name) : p).lexically_normal();
}

// Files are the same when both exist and have one identity, or, where either is not known, when
// their paths are.
bool same_identity(const FileId& a, const fs::path& pa, const FileId& b, const fs::path& pb) {
    if (a.known && b.known) return a == b;
    return pa == pb;
}

}  // namespace

struct UnitTable::Unit {
    // How the FILE position relates to `pos`: Idle means it must be set before the next use.
    enum Mode { Idle, Reading, Writing };

    int number = 0;
    std::FILE* fp = nullptr;
    std::string name;  // as given to open, for messages
    fs::path path;     // absolute, so truncation and deletion survive a change of directory
    fs::path normal;   // `path` with "." and ".." resolved, to compare files by name
    FileId id;         // the file opened, to compare files and to find it gone
    FileForm form = FileForm::Formatted;
    bool read_only = false;  // an input file: opened for reading only, never written or cut
    Mode mode = Idle;
    long record = 0;            // record last read or written
    long long pos = 0;          // byte offset of the next record
    long long last_start = -1;  // byte offset of the record last read or written, -1 unknown

    // Read buffer: bytes [buf_begin, buf_begin + buf_len) of the file; pos = buf_begin + buf_idx
    // while mode is Reading.
    std::vector<char> buf;
    long long buf_begin = 0;
    std::size_t buf_len = 0;
    std::size_t buf_idx = 0;
    std::string line;  // a record that crosses the end of the buffer

    [[noreturn]] void fail(IoErrorKind kind, const std::string& why) const {
        throw IoError(kind, number, name, record, 0, 0, {}, why);
    }

    void seek(long long offset) {
        if (std::fseek(fp, static_cast<long>(offset), SEEK_SET) != 0)
            fail(IoErrorKind::OpenFailure, std::string("cannot position the file: ") + std::strerror(errno));
    }

    void start_reading() {
        if (mode == Reading) return;
        if (mode == Writing && std::fflush(fp) != 0)
            fail(IoErrorKind::WriteFailure, std::strerror(errno));
        seek(pos);
        buf_begin = pos;
        buf_len = 0;
        buf_idx = 0;
        mode = Reading;
    }

    // Moves the FILE to `pos` for writing and ends the file there when it reaches further.
    void start_writing() {
        if (mode == Writing) return;
        refuse_if_read_only();
        seek(pos);
        mode = Writing;
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (!ec && static_cast<long long>(size) > pos) cut_at_pos();
    }

    void refuse_if_read_only() const {
        if (read_only) fail(IoErrorKind::WriteFailure, "an input file is never written");
    }

    void cut_at_pos() {
        refuse_if_read_only();
        std::error_code ec;
        fs::resize_file(path, static_cast<std::uintmax_t>(pos), ec);
        if (ec) fail(IoErrorKind::WriteFailure, "cannot truncate the file: " + ec.message());
    }

    bool refill() {
        buf_begin += static_cast<long long>(buf_len);
        buf_idx = 0;
        if (buf.size() < kChunk) buf.resize(kChunk);
        buf_len = std::fread(buf.data(), 1, buf.size(), fp);
        return buf_len > 0;
    }

    bool next(std::string_view& out) {
        start_reading();
        const long long start = buf_begin + static_cast<long long>(buf_idx);
        bool partial = false;
        for (;;) {
            if (buf_idx == buf_len && !refill()) {
                if (!partial) return false;  // at the end of the file: no record
                out = line;                  // a last record without a newline
                break;
            }
            const char* from = buf.data() + buf_idx;
            const std::size_t left = buf_len - buf_idx;
            const void* nl = std::memchr(from, '\n', left);
            if (nl == nullptr) {
                if (!partial) line.clear();
                line.append(from, left);
                partial = true;
                buf_idx = buf_len;
                continue;
            }
            const std::size_t n = static_cast<const char*>(nl) - from;
            buf_idx += n + 1;
            if (partial) {
                line.append(from, n);
                out = line;
            } else {
                out = std::string_view(from, n);
            }
            break;
        }
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        last_start = start;
        pos = buf_begin + static_cast<long long>(buf_idx);
        ++record;
        return true;
    }

    // Byte offset where the record that ends just before `p` begins.
    long long previous_start(long long p) {
        if (p <= 0) return 0;
        if (mode == Writing && std::fflush(fp) != 0)
            fail(IoErrorKind::WriteFailure, std::strerror(errno));
        mode = Idle;
        char chunk[4096];
        long long end = p;  // search [0, end) backwards for a newline
        bool first = true;
        while (end > 0) {
            const long long from = end > static_cast<long long>(sizeof chunk)
                                       ? end - static_cast<long long>(sizeof chunk)
                                       : 0;
            seek(from);
            const std::size_t n = std::fread(chunk, 1, static_cast<std::size_t>(end - from), fp);
            if (n != static_cast<std::size_t>(end - from))
                fail(IoErrorKind::OpenFailure, "cannot read the file while backspacing");
            std::size_t i = n;
            if (first) {
                first = false;
                if (chunk[n - 1] == '\n') --i;  // the newline that ends the previous record
            }
            while (i > 0) {
                if (chunk[i - 1] == '\n') return from + static_cast<long long>(i);
                --i;
            }
            end = from;
        }
        return 0;
    }
};

// A file the run has opened as an input, kept after its unit is closed.
struct UnitTable::ReadInput {
    int unit = 0;
    std::string name;  // as given to open, for messages
    fs::path normal;
    FileId id;
};

UnitTable::UnitTable() = default;

UnitTable::~UnitTable() {
    for (auto& u : units_) {
        if (u && u->fp) std::fclose(u->fp);
    }
}

UnitTable::Unit* UnitTable::find(int unit) const {
    if (unit < 0 || static_cast<std::size_t>(unit) >= units_.size()) return nullptr;
    Unit* u = units_[static_cast<std::size_t>(unit)].get();
    return u && u->fp ? u : nullptr;
}

UnitTable::Unit& UnitTable::get(int unit) const {
    Unit* u = find(unit);
    if (!u) throw std::logic_error("file unit " + std::to_string(unit) + " is not open");
    return *u;
}

void UnitTable::open(int unit, std::string_view name, FileStatus status, FileForm form) {
    if (unit < 0 || unit > kMaxUnit) throw std::logic_error("bad file unit number");
    close(unit);
    if (static_cast<std::size_t>(unit) >= units_.size())
        units_.resize(static_cast<std::size_t>(unit) + 1);
    auto& slot = units_[static_cast<std::size_t>(unit)];
    if (!slot) slot = std::make_unique<Unit>();
    Unit& u = *slot;
    u = Unit{};
    u.number = unit;
    u.name = std::string(name);
    u.form = form;

    std::error_code ec;
    if (u.name.empty())
        throw IoError(IoErrorKind::OpenFailure, unit, u.name, 0, 0, 0, {}, "not a usable file name");
    u.path = fs::absolute(fs::path(u.name), ec);
    if (ec) {
        // A relative name needs the working directory: it may have been removed during the run.
        const std::string cwd = working_directory_problem();
        throw IoError(IoErrorKind::OpenFailure, unit, u.name, 0, 0, 0, {},
                      !cwd.empty() ? cwd : "not a usable file name (" + ec.message() + ")");
    }
    const bool exists = fs::exists(u.path, ec);
    if (exists && fs::is_directory(u.path, ec))
        throw IoError(IoErrorKind::OpenFailure, unit, u.name, 0, 0, 0, {}, "it is a directory");
    // Before anything is created or cut: a file that one unit writes is never shared, and a
    // file that the run has read is never written.
    check_open(unit, u.name, status != FileStatus::Old);
    if (status != FileStatus::Old) check_not_read(unit, u.name);

    std::FILE* fp = nullptr;
    switch (status) {
        case FileStatus::Old: {
            if (!exists) {
                std::string why = "the file does not exist";
                if (const std::string origin = file_origin(u.name); !origin.empty())
                    why += " (" + origin + ")";
                throw IoError(IoErrorKind::MissingFile, unit, u.name, 0, 0, 0, {}, why);
            }
            u.read_only = true;
            // Only a regular file is read: a FIFO would wait for a writer, a device never end.
            const auto refuse_kind = [&](const char* kind) {
                throw IoError(IoErrorKind::OpenFailure, unit, u.name, 0, 0, 0, {},
                              std::string("an input must be a regular file, and this is ") + kind);
            };
#ifdef KX_POSIX_FILES
            // Opened without waiting (a FIFO with no writer would block the open itself), then
            // looked at through the descriptor, so that the file looked at is the file read.
            const int fd = ::open(u.path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                throw IoError(IoErrorKind::OpenFailure, unit, u.name, 0, 0, 0, {}, std::strerror(errno));
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                const bool fifo = S_ISFIFO(st.st_mode);
                const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
                ::close(fd);
                refuse_kind(fifo ? "a FIFO" : device ? "a device" : "not a regular file");
            }
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            fp = ::fdopen(fd, "rb");
            if (!fp) ::close(fd);
#else
            if (!fs::is_regular_file(u.path, ec)) refuse_kind("not a regular file");
            fp = std::fopen(u.path.c_str(), "rb");
#endif
            break;
        }
        case FileStatus::Unknown:
            fp = std::fopen(u.path.c_str(), "w+b");
            break;
        case FileStatus::Append:
            fp = exists ? std::fopen(u.path.c_str(), "r+b") : std::fopen(u.path.c_str(), "w+b");
            break;
    }
    if (!fp)
        throw IoError(IoErrorKind::OpenFailure, unit, u.name, 0, 0, 0, {}, std::strerror(errno));
    u.fp = fp;
    u.normal = normal_path(u.name);
    u.id = id_of_stream(fp);
    std::setvbuf(fp, nullptr, _IOFBF, kChunk);
    if (u.read_only) {
        bool known = false;
        for (const auto& r : read_inputs_)
            known = known || same_identity(r.id, r.normal, u.id, u.normal);
        if (!known) read_inputs_.push_back({unit, u.name, u.normal, u.id});
    }

    if (status == FileStatus::Append && exists) {
        // Count the records already there, so that messages number them as the file does.
        std::string_view rec;
        while (u.next(rec)) {
        }
        u.mode = Unit::Idle;
    }
}

void UnitTable::close(int unit, CloseMode mode) {
    Unit* u = find(unit);
    if (!u) return;
    // Closing writes what the stream still holds: keep the reason of a failure before the
    // removal below can change errno.
    const int rc = std::fclose(u->fp);
    const int close_errno = errno;
    u->fp = nullptr;
    if (mode == CloseMode::Delete) {
        std::error_code ec;
        fs::remove(u->path, ec);
    }
    if (rc != 0)
        throw IoError(IoErrorKind::WriteFailure, unit, u->name, u->record, 0, 0, {},
                      std::string("cannot close the file: ") + std::strerror(close_errno));
}

void UnitTable::close_all() {
    for (std::size_t i = 0; i < units_.size(); ++i) {
        if (units_[i] && units_[i]->fp) close(static_cast<int>(i));
    }
}

bool UnitTable::is_open(int unit) const {
    return find(unit) != nullptr;
}

const std::string& UnitTable::file_name(int unit) const {
    static const std::string none;
    Unit* u = find(unit);
    return u ? u->name : none;
}

long UnitTable::record_number(int unit) const {
    Unit* u = find(unit);
    return u ? u->record : 0;
}

bool UnitTable::next_record(int unit, std::string_view& record) {
    return get(unit).next(record);
}

std::string_view UnitTable::read_record(int unit) {
    Unit& u = get(unit);
    std::string_view rec;
    if (!u.next(rec))
        throw IoError(IoErrorKind::EndOfFile, unit, u.name, u.record + 1, 0, 0, {},
                      "the read needs a record beyond the end of the file");
    return rec;
}

void UnitTable::rewind(int unit) {
    Unit& u = get(unit);
    if (u.mode == Unit::Writing && std::fflush(u.fp) != 0)
        u.fail(IoErrorKind::WriteFailure, std::strerror(errno));
    u.mode = Unit::Idle;
    u.pos = 0;
    u.record = 0;
    u.last_start = -1;
}

void UnitTable::backspace(int unit) {
    Unit& u = get(unit);
    if (u.pos == 0) return;
    const long long target = u.last_start >= 0 ? u.last_start : u.previous_start(u.pos);
    if (u.mode == Unit::Reading && target >= u.buf_begin) {
        u.buf_idx = static_cast<std::size_t>(target - u.buf_begin);  // still inside the buffer
    } else {
        if (u.mode == Unit::Writing && std::fflush(u.fp) != 0)
            u.fail(IoErrorKind::WriteFailure, std::strerror(errno));
        u.mode = Unit::Idle;
    }
    u.pos = target;
    u.last_start = -1;
    if (u.record > 0) --u.record;
}

void UnitTable::truncate(int unit) {
    Unit& u = get(unit);
    if (u.mode == Unit::Writing && std::fflush(u.fp) != 0)
        u.fail(IoErrorKind::WriteFailure, std::strerror(errno));
    u.mode = Unit::Idle;
    u.cut_at_pos();
}

void UnitTable::write_record(int unit, std::string_view text) {
    Unit& u = get(unit);
    u.start_writing();
    if (std::fwrite(text.data(), 1, text.size(), u.fp) != text.size() ||
        std::fputc('\n', u.fp) == EOF)
        u.fail(IoErrorKind::WriteFailure, std::strerror(errno));
    u.last_start = u.pos;
    u.pos += static_cast<long long>(text.size()) + 1;
    ++u.record;
}

void UnitTable::write_bytes(int unit, const void* data, std::size_t size) {
    Unit& u = get(unit);
    u.start_writing();
    if (std::fwrite(data, 1, size, u.fp) != size)
        u.fail(IoErrorKind::WriteFailure, std::strerror(errno));
    u.last_start = u.pos;
    u.pos += static_cast<long long>(size);
    ++u.record;
}

void UnitTable::flush(int unit) {
    Unit& u = get(unit);
    if (u.mode == Unit::Writing && std::fflush(u.fp) != 0)
        u.fail(IoErrorKind::WriteFailure, std::strerror(errno));
}

void UnitTable::note_file_origin(std::string name, std::string origin, std::string field) {
    for (const auto& o : origins_)
        if (o.name == name && o.field == field) return;
    origins_.push_back({std::move(name), std::move(field), std::move(origin)});
}

std::string UnitTable::file_origin(std::string_view name, std::string_view field) const {
    for (const auto& o : origins_)
        if (o.name == name && (field.empty() || o.field == field)) return o.origin;
    return {};
}

bool UnitTable::same_file(std::string_view a, std::string_view b) {
    const fs::path pa = normal_path(a);
    const fs::path pb = normal_path(b);
    return same_identity(id_of_path(pa), pa, id_of_path(pb), pb);
}

void UnitTable::check_open(int unit, std::string_view name, bool output) const {
    const fs::path normal = normal_path(name);
    const FileId id = id_of_path(normal);
    for (const auto& other : units_) {
        if (!other || !other->fp || other->number == unit) continue;
        if (!output && other->read_only) continue;  // two inputs may read one file
        if (!same_identity(id, normal, other->id, other->normal)) continue;
        std::string theirs = "file \"" + other->name + "\"";
        if (const std::string origin = file_origin(other->name); !origin.empty()) theirs += ", " + origin;
        throw IoError(IoErrorKind::OpenFailure, unit, std::string(name), 0, 0, 0, {},
                      "the file is already open on unit " + std::to_string(other->number) + " (" + theirs +
                          "), which " + (other->read_only ? "reads" : "writes") +
                          " it: a file that one unit writes is never opened on another");
    }
}

void UnitTable::check_not_read(int unit, std::string_view name, std::string_view origin,
                               std::string_view field) const {
    const fs::path normal = normal_path(name);
    const FileId id = id_of_path(normal);
    for (const auto& r : read_inputs_) {
        if (!same_identity(id, normal, r.id, r.normal)) continue;
        std::string theirs = "file \"" + r.name + "\"";
        for (const auto& o : origins_) {
            if (o.name != r.name || (!field.empty() && o.field == field)) continue;
            theirs += ", " + o.origin;
            break;
        }
        throw IoError(IoErrorKind::OpenFailure, unit, std::string(name), 0, 0, 0, {},
                      (origin.empty() ? std::string() : std::string(origin) + ": ") +
                          "the file was read as the input of unit " + std::to_string(r.unit) + " (" + theirs +
                          "): an output never overwrites a file that the run reads");
    }
}

void UnitTable::check_outputs_in_place() const {
    std::vector<const Unit*> gone;
    for (const auto& u : units_) {
        if (!u || !u->fp || u->read_only) continue;
        std::error_code ec;
        const FileId now = id_of_path(u->path);
        if (u->id.known ? !(now == u->id) : !fs::exists(u->path, ec)) gone.push_back(u.get());
    }
    if (gone.empty()) return;
    std::string why = "the file was removed during the run (or replaced by another): what was written to it is lost";
    for (std::size_t k = 1; k < gone.size(); ++k)
        why += std::string(k == 1 ? "; also " : ", ") + "unit " + std::to_string(gone[k]->number) + " (file \"" +
               gone[k]->name + "\")";
    throw IoError(IoErrorKind::WriteFailure, gone.front()->number, gone.front()->name, 0, 0, 0, {}, why);
}

void UnitTable::flush_all() {
    for (auto& u : units_) {
        if (u && u->fp && u->mode == Unit::Writing && std::fflush(u->fp) != 0)
            u->fail(IoErrorKind::WriteFailure, std::strerror(errno));
    }
}

}  // namespace kx
