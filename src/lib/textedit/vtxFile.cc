// vtxFile.cc -- reading a file into an editor and writing its text back,
// byte for byte: lines split at newlines, the last line without one.  A
// write goes to a temporary file beside the file and is renamed over it,
// so that a failing write never loses the file.

#include "vtxBuf.h"

#include "vtxDpy.h"
#include "vtxIndex.h"
#include "vtxLine.h"

#include "vsPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Bytes read or written at a time.
static const size_t kChunk = 1 << 20;

/*
 * ----------------------------------------------------------------------
 * Reading
 * ----------------------------------------------------------------------
 */

namespace {
// A line list being built.
struct LineList {
    vtxLine* head = nullptr;
    vtxLine* tail = nullptr;
    uint32_t count = 0;

    void add(vtx* e, const char* text, size_t length) {
        vtxLine* line = vtx_LineAllocPacked(e, static_cast<long>(length) + 1);
        memcpy(line->text, text, length);
        line->text[length] = '\0';
        line->prev = tail;
        if (tail != nullptr) tail->next = line; else head = line;
        tail = line;
        count++;
    }
};
}  // namespace

/*
 * HeapAdvice --
 *     Huge pages for the lines of a large file.  Every 4 KB page the
 *     lines fill is first touched by a fault of its own: for a file of
 *     tens of megabytes, tens of thousands of faults, most of a load's time
 *     where faults are dear (virtual machines).  While a large file is
 *     read the line store asks its new blocks for huge pages, and, for
 *     lines that are blocks of their own on the allocator's heap, the heap
 *     grows in steps of kHeapStep, each new stretch asked for huge pages
 *     before the lines fill it (the kernel may give them or not; either
 *     way the memory is ordinary memory).  A heap that does not move
 *     (another allocator in front of malloc) is left alone.
 */
namespace {
const size_t kLargeFile = size_t(8) << 20;   // files from this size on
const size_t kHeapStep = size_t(32) << 20;   // heap growth while reading one
const size_t kHeapPad = size_t(128) << 10;   // the allocator's usual growth

struct HeapAdvice {
    bool on = false;
    uintptr_t advised = 0;   // the heap's end when last advised

    explicit HeapAdvice(off_t fileSize) {
        if (fileSize < static_cast<off_t>(kLargeFile)) return;
        vtx_LineStoreHuge(1);
#if defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
        on = mallopt(M_TOP_PAD, static_cast<int>(kHeapStep)) == 1;
        advised = reinterpret_cast<uintptr_t>(sbrk(0));
#else
        (void)fileSize;
#endif
    }
    // Advises the heap grown since the last call (called for every line:
    // asking for the heap's end costs no system call).
    void step() {
#if defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
        if (!on) return;
        uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
        if (end <= advised) return;
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t from = (advised + page - 1) & ~(page - 1);
        uintptr_t to = end & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        advised = end;
#endif
    }
    ~HeapAdvice() {
        vtx_LineStoreHuge(0);
#if defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
        if (on) mallopt(M_TOP_PAD, static_cast<int>(kHeapPad));
#endif
    }
};
}  // namespace

/*
 * readLines --
 *     Reads an open file into a line list.
 * Results:
 *     0 on success, else the errno of the failed read; through nul
 *     whether the file holds a NUL byte.
 */
static int readLines(vtx* e, int fd, LineList* list, bool* nul) {
    std::vector<char> chunk(kChunk);
    std::string pending;             // a line begun in an earlier chunk
    bool endedInNewline = false;
    struct stat st;
    HeapAdvice heap(fstat(fd, &st) == 0 ? st.st_size : 0);
    for (;;) {
        ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) break;
        const char* p = chunk.data();
        const char* end = p + got;
        if (!*nul && memchr(p, '\0', static_cast<size_t>(got)) != nullptr) *nul = true;
        if (static_cast<uint64_t>(list->count) + static_cast<uint64_t>(got) > UINT32_MAX - 1) {
            return EFBIG;
        }
        while (p < end) {
            const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
            if (nl == nullptr) {
                pending.append(p, static_cast<size_t>(end - p));
                endedInNewline = false;
                break;
            }
            heap.step();
            if (pending.empty()) {
                list->add(e, p, static_cast<size_t>(nl - p));
            } else {
                pending.append(p, static_cast<size_t>(nl - p));
                list->add(e, pending.data(), pending.size());
                pending.clear();
            }
            if (pending.size() > INT32_MAX - VTX_GRANULE) return EFBIG;
            endedInNewline = true;
            p = nl + 1;
        }
        if (pending.size() > INT32_MAX - VTX_GRANULE) return EFBIG;
    }
    // The text after the last newline is the last line: empty after a
    // final newline, and the only line of an empty file.
    if (!pending.empty() || endedInNewline || list->count == 0) {
        list->add(e, pending.data(), pending.size());
    }
    return 0;
}

/*
 * vtx_FileOpenRegular --
 *     Opens a file for reading only when it is a regular file: a pipe or a
 *     device could block or never end.  The open itself never blocks.
 * Results:
 *     A blocking descriptor, or -1 with the reason in why; openErr, when
 *     given, receives the error of the open itself (0 when the file was
 *     opened and then refused, or read), so that callers can tell a file
 *     that is not there or not readable from one that is no regular file.
 */
int vtx_FileOpenRegular(const std::string& path,   // the file
                        std::string& why,          // out: the reason of a failure
                        int* openErr)              // out: errno of a failed open, else 0
{
    if (openErr != nullptr) *openErr = 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (openErr != nullptr) *openErr = errno;
        why = strerror(errno);
        return -1;
    }
    struct stat st;
    int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) {
        why = "It is not a regular file.";
    } else if (err == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        err = errno;
    }
    if (err != 0) why = strerror(err);
    if (!why.empty()) {
        close(fd);
        return -1;
    }
    return fd;
}

/*
 * vtx_FileRead --
 *     Reads a file into the editor as its new line list: one line per
 *     newline and the text after the last.  With no name, or a file that
 *     is not there, the text is one empty line.
 * Results:
 *     1 read; 0 refused (a read-only editor, 1031; a name too long, a
 *     file that is no regular file, or a failing read, 1016), with
 *     nothing changed.
 * Side effects:
 *     Sets file_name, the line list, its count and line 1; a file holding
 *     NUL bytes makes the editor read only (1015).  The caller frees any
 *     earlier list.
 */
int vtx_FileRead(vtx* e,              // the editor
                 const char* name)    // the file, or null
{
    if (e->flags & vtxFlagReadOnly) {
        vtx_Err(e, 0, VTX_READ_ONLY);
        return 0;
    }
    if (name != nullptr && strlen(name) >= VTX_NAME_SIZE) {
        vtx_ErrFile(e, VTX_READ_FAILED, name, "The name is longer than 255 characters.");
        return 0;
    }
    LineList list;
    bool nul = false;
    std::string path;
    int fd = -1;
    if (name != nullptr) {
        if (vs_AbsPath(name, path, false) != vsOk) path = name;
        // A file that is not there starts empty; one that is there but
        // cannot be read is refused, so that writing never replaces it.
        std::string why;
        int openErr = 0;
        fd = vtx_FileOpenRegular(path, why, &openErr);
        if (fd < 0 && openErr != ENOENT && openErr != ENOTDIR) {
            vtx_ErrFile(e, VTX_READ_FAILED, path.c_str(), why.c_str());
            return 0;
        }
    }
    if (fd >= 0) {
        int err = readLines(e, fd, &list, &nul);
        close(fd);
        if (err != 0) {
            vtx_LineListFree(list.head);
            vtx_ErrFile(e, VTX_READ_FAILED, path.c_str(), strerror(err));
            return 0;
        }
    } else {
        list.add(e, "", 0);
    }
    if (name != nullptr) snprintf(e->file_name, sizeof e->file_name, "%s", name);
    e->first_line = e->top_line = list.head;
    e->last_line = list.tail;
    e->line_count = list.count;
    e->line_number = 1;
    vtx_IndexInvalidate(e);
    if (nul) {
        e->flags |= static_cast<uint8_t>(int(vtxFlagReadOnly) | int(vtxFlagNulBytes));
        vtx_Err(e, 0, VTX_READ_NUL, path.c_str());
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Writing
 * ----------------------------------------------------------------------
 */

// Writes all bytes, resuming after interruptions; false with errno set.
static bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t done = write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        if (done == 0) {
            errno = EIO;
            return false;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

/*
 * writeLines --
 *     Writes every line, a newline between lines and none after the last,
 *     through one buffer.
 * Results:
 *     True when every write succeeded; else false with errno set.
 */
static bool writeLines(vtx* e, int fd) {
    std::vector<char> buf(kChunk);
    size_t used = 0;
    for (const vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        size_t n = strlen(l->text) + (l->next != nullptr ? 1 : 0);
        const char* text = l->text;
        if (used + n > buf.size()) {
            if (!writeAll(fd, buf.data(), used)) return false;
            used = 0;
        }
        if (n > buf.size()) {
            if (!writeAll(fd, text, n - 1) || !writeAll(fd, "\n", 1)) return false;
            continue;
        }
        memcpy(buf.data() + used, text, n - (l->next != nullptr ? 1 : 0));
        used += n;
        if (l->next != nullptr) buf[used - 1] = '\n';
    }
    return writeAll(fd, buf.data(), used);
}

/*
 * resolveLink --
 *     The file a path names once symbolic links are followed, so that the
 *     temporary is made beside the link's target and the link stays.
 */
static std::string resolveLink(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::vector<char> link(static_cast<size_t>(PATH_MAX) + 1);
        ssize_t n = readlink(target.c_str(), link.data(), link.size() - 1);
        if (n < 0) break;
        std::string to(link.data(), static_cast<size_t>(n));
        if (to.empty() || to[0] != '/') {
            size_t slash = target.rfind('/');
            to = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + to;
        }
        target = to;
    }
    return target;
}

// The bytes the text takes in a file: every line and a newline between.
static off_t textLength(const vtx* e) {
    off_t total = 0;
    for (const vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        total += static_cast<off_t>(strlen(l->text)) + (l->next != nullptr ? 1 : 0);
    }
    return total;
}

/*
 * writeInPlace --
 *     Writes the text over the file itself, never cutting it first: room
 *     for a longer text is reserved before the first byte is written, the
 *     text is written from the start over the old one, and a regular file
 *     is cut to the new length last and flushed.  A full disk thus leaves
 *     the old file, and only a failing write part-way leaves a mix.
 * Results:
 *     1 written; 0 failed with the file untouched; -1 failed after the
 *     file was changed; errno set on failure.
 */
static int writeInPlace(vtx* e, const std::string& target) {
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    off_t length = textLength(e);
    if (regular && length > st.st_size && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        int saved = errno;
        close(fd);
        errno = saved;
        return 0;
    }
    bool ok = writeLines(e, fd) && (!regular || (ftruncate(fd, length) == 0 && fdatasync(fd) == 0));
    int saved = errno;
    if (close(fd) != 0 && ok) return -1;
    errno = saved;
    return ok ? 1 : -1;
}

/*
 * vtx_FileWrite --
 *     Writes the text to a file: to a temporary beside the file (beside a
 *     symbolic link's target), with the file's mode (and owner where the
 *     writer may set it), renamed over it once every write, the flush to
 *     the disk and the close succeeded.  When no file can be made in the
 *     directory for a reason other than a full disk or quota (a directory
 *     the writer may not change), a writable file is written in place.
 * Results:
 *     1 written; 0 failed, errno set, and the old file untouched; -1
 *     failed, errno set, after a write in place changed the file.
 */
int vtx_FileWrite(vtx* e,              // the editor
                  const char* path)    // the file
{
    std::string target = resolveLink(path);
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or pipe cannot be replaced: it is written as it is.
        return writeInPlace(e, target);
    }
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".vtxXXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        // Without room for a new file there is none for the new text
        // either: writing in place would only cut the old one.
        int saved = errno;
        if (saved != ENOSPC && saved != EDQUOT && exists && access(target.c_str(), W_OK) == 0) {
            return writeInPlace(e, target);
        }
        errno = saved;
        return 0;
    }
    mode_t mode = exists ? (st.st_mode & 07777) : [] {
        mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    // The owner and group are kept where the writer may keep them.
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
        (void)!fchown(fd, st.st_uid, st.st_gid);
    }
    // The data reaches the disk before the name moves to it, so that a
    // crash leaves either the old file or the new one.
    bool ok = fchmod(fd, mode) == 0 && writeLines(e, fd) && fdatasync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) ok = false, saved = errno;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false, saved = errno;
    if (!ok) {
        unlink(temp.c_str());
        errno = saved;
        return 0;
    }
    return 1;
}
