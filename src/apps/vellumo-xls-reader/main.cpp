// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-xls-reader: reads the Excel 5.0 to 2003 workbook given as its standard input (the compound file
// through libgsf, the workbook's records with biff.h) and writes sheet names or one sheet's cell values to
// its standard output as the record stream of database/xlsstream_p.h. The program starts it for every .xls
// request, so that a fault on a crafted file stays inside this short-lived process: limited in memory, CPU
// time and file writing, and (on x86-64 and arm64) unable to open sockets, start programs or open files for
// writing.
//
//   vellumo-xls-reader names      < book.xls
//   vellumo-xls-reader sheet N    < book.xls
//   vellumo-xls-reader probe FILE  (confines itself, then tries to open a socket and to create FILE:
//                                   exit status 0 when both were refused)
// Standard output must be a pipe: the process may not write to files.
#include "database/xlsstream_p.h"

#include "biff.h"
#include "workbookfile.h"

#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__aarch64__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#define VELLUMO_HAVE_SECCOMP 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELLUMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUMO_ASAN 1
#endif
#endif

#ifdef VELLUMO_ASAN
// A sanitizer build reports faults on standard error and exits non-zero; what the libraries keep until
// exit is no concern of a process that ends at once.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0:allocator_may_return_null=1";
}
#endif

using namespace vellumo;

namespace {

void limit(int resource, rlim_t value)
{
    rlimit r{value, value};
    setrlimit(resource, &r);
}

void limitResources()
{
    limit(RLIMIT_CPU, 30);  // seconds; the program's own time limit is the stricter one
    limit(RLIMIT_FSIZE, 0); // nothing is written to files
    limit(RLIMIT_CORE, 0);
#ifndef VELLUMO_ASAN
    // The sanitizer reserves terabytes of address space for its shadow memory.
    limit(RLIMIT_AS, rlim_t(2) << 30);
#endif
}

#ifdef VELLUMO_HAVE_SECCOMP
#define VELLUMO_DENY(nr)                                                                                   \
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM)

// Refuses the system calls a hijacked reader would need to reach beyond its input: sockets, other
// programs, debugging others, writing or changing files. Reading files stays allowed (iconv loads its
// converters).
void denyReachingOut()
{
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#else
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#endif
    constexpr unsigned writeFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
        // x32 numbers would pass a list written for the 64-bit ones.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
#endif
        // openat(dirfd, path, flags): read-only opens only.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, writeFlags, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
#ifdef __NR_open
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, writeFlags, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
#endif
#ifdef __NR_openat2
        VELLUMO_DENY(__NR_openat2), // flags behind a pointer cannot be checked
#endif
#ifdef __NR_creat
        VELLUMO_DENY(__NR_creat),
#endif
        VELLUMO_DENY(__NR_socket),
        VELLUMO_DENY(__NR_socketpair),
        VELLUMO_DENY(__NR_connect),
        VELLUMO_DENY(__NR_bind),
        VELLUMO_DENY(__NR_execve),
        VELLUMO_DENY(__NR_execveat),
        VELLUMO_DENY(__NR_ptrace),
        VELLUMO_DENY(__NR_process_vm_writev),
        VELLUMO_DENY(__NR_unlinkat),
#ifdef __NR_renameat
        VELLUMO_DENY(__NR_renameat),
#endif
        VELLUMO_DENY(__NR_mkdirat),
        VELLUMO_DENY(__NR_linkat),
        VELLUMO_DENY(__NR_symlinkat),
        VELLUMO_DENY(__NR_truncate),
        VELLUMO_DENY(__NR_fchmodat),
        VELLUMO_DENY(__NR_fchownat),
#ifdef __NR_unlink
        VELLUMO_DENY(__NR_unlink),
        VELLUMO_DENY(__NR_rename),
        VELLUMO_DENY(__NR_mkdir),
        VELLUMO_DENY(__NR_rmdir),
        VELLUMO_DENY(__NR_link),
        VELLUMO_DENY(__NR_symlink),
        VELLUMO_DENY(__NR_chmod),
        VELLUMO_DENY(__NR_chown),
        VELLUMO_DENY(__NR_fork),
        VELLUMO_DENY(__NR_vfork),
#endif
#ifdef __NR_renameat2
        VELLUMO_DENY(__NR_renameat2),
#endif
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without the kernel's support the resource limits still hold.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}
#undef VELLUMO_DENY
#else
void denyReachingOut() {}
#endif

class Writer
{
public:
    void Record(TXlsTag tag, const std::string &payload)
    {
        std::fputc(int(tag), stdout);
        U32(std::uint32_t(payload.size()));
        std::fwrite(payload.data(), 1, payload.size(), stdout);
    }
    void Magic() { std::fwrite(kXlsStreamMagic, 1, sizeof kXlsStreamMagic, stdout); }
    static void Append32(std::string &s, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xff));
    }

private:
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            std::fputc(int((v >> (8 * i)) & 0xff), stdout);
    }
};

int finish(Writer &out, int code)
{
    std::fflush(stdout);
    return std::ferror(stdout) ? 4 : code;
}

int refuse(Writer &out, TXlsRefusal why)
{
    out.Record(TXlsTag::Refused, std::string(1, char(why)));
    out.Record(TXlsTag::End, {});
    return finish(out, 0);
}

// Longer text is refused by the program anyway; a few bytes more than allowed say so.
constexpr std::size_t kMaxText = kXlsMaxPayload - 64;
constexpr std::size_t kMaxStrings = 4'000'000;

void writeCell(Writer &out, const biff::Cell &cell)
{
    std::string p;
    Writer::Append32(p, cell.Row);
    Writer::Append32(p, cell.Column);
    switch (cell.kind) {
    case biff::Cell::NumberValue: {
        p.push_back(char(TXlsValueKind::Number));
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof cell.Value);
        std::memcpy(&bits, &cell.Value, sizeof bits);
        Writer::Append32(p, std::uint32_t(bits));
        Writer::Append32(p, std::uint32_t(bits >> 32));
        p.push_back(char(cell.FormatId & 0xff));
        p.push_back(char((cell.FormatId >> 8) & 0xff));
        p.append(cell.FormatCode, 0, std::min(cell.FormatCode.size(), kMaxText));
        break;
    }
    case biff::Cell::TextValue:
        p.push_back(char(TXlsValueKind::Text));
        p.append(cell.Text, 0, std::min(cell.Text.size(), kMaxText));
        break;
    case biff::Cell::BooleanValue:
        p.push_back(char(TXlsValueKind::Boolean));
        p.push_back(char(cell.Code ? 1 : 0));
        break;
    case biff::Cell::ErrorValue:
        p.push_back(char(TXlsValueKind::Error));
        p.push_back(char(cell.Code & 0xff));
        break;
    }
    out.Record(TXlsTag::Cell, p);
}

int run(Writer &out, std::vector<unsigned char> &bytes, bool names, unsigned long sheet)
{
    bool encrypted = false;
    if (!biff::WorkbookStream(bytes, encrypted))
        return refuse(out, encrypted ? TXlsRefusal::Encrypted : TXlsRefusal::Broken);
    biff::Workbook book(bytes.data(), bytes.size(), biff::DecodeCodePage, kXlsMaxSheets, kMaxStrings, kMaxText);
    switch (book.Open()) {
    case biff::Status::Ok:
        break;
    case biff::Status::Encrypted:
        return refuse(out, TXlsRefusal::Encrypted);
    case biff::Status::TooManySheets:
        return refuse(out, TXlsRefusal::TooManySheets);
    case biff::Status::Broken:
        return refuse(out, TXlsRefusal::Broken);
    }
    if (names) {
        for (const biff::Sheet &s : book.Sheets())
            out.Record(TXlsTag::SheetName, s.Name.substr(0, kMaxText));
    } else {
        out.Record(TXlsTag::DateSystem, std::string(1, char(book.Date1904() ? 1 : 0)));
        bool listening = true;
        const biff::Status status = book.ReadSheet(sheet, [&](const biff::Cell &cell) {
            writeCell(out, cell);
            listening = !std::ferror(stdout);
            return listening;
        });
        if (!listening)
            return 4; // the program stopped listening
        if (status != biff::Status::Ok)
            return refuse(out, TXlsRefusal::Broken);
    }
    out.Record(TXlsTag::End, {});
    return finish(out, 0);
}

// The confinement as tests see it.
int probe(const char *path)
{
    limitResources();
    denyReachingOut();
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool confined = sock < 0 && file < 0;
    if (sock >= 0)
        close(sock);
    if (file >= 0)
        close(file);
    return confined ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    bool names = false;
    unsigned long sheet = 0;
    if (argc == 2 && std::strcmp(argv[1], kXlsAskNames) == 0) {
        names = true;
    } else if (argc == 3 && std::strcmp(argv[1], kXlsAskSheet) == 0) {
        char *end = nullptr;
        errno = 0;
        sheet = std::strtoul(argv[2], &end, 10);
        if (errno || !end || *end || end == argv[2] || sheet >= kXlsMaxSheets)
            return 2;
    } else if (argc == 3 && std::strcmp(argv[1], "probe") == 0) {
        return probe(argv[2]);
    } else {
        std::fputs("usage: vellumo-xls-reader names|sheet N < book.xls\n", stderr);
        return 2;
    }
    limitResources();
    Writer out;
    out.Magic();
    struct stat st;
    if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(out, TXlsRefusal::NotAFile);
    if (st.st_size < 0 || std::uint64_t(st.st_size) > biff::kMaxStream)
        return refuse(out, TXlsRefusal::Broken);
    std::vector<unsigned char> bytes(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(STDIN_FILENO, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    // The libraries set themselves up (and iconv finds its converters) while the process may still do so.
    gsf_init();
    g_free(g_convert("", 0, "UTF-8", "CP1251", nullptr, nullptr, nullptr));
    denyReachingOut();
    return run(out, bytes, names, sheet);
}
