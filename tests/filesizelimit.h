// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk in miniature for the tests: the process's file-size limit lowered while an object lives.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace vellumo {

// Lowers the file-size limit for as long as it lives; a write beyond it fails with "File too large"
// instead of ending the test (SIGXFSZ is ignored from then on).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        mValid = ::getrlimit(RLIMIT_FSIZE, &mSaved) == 0;
        rlimit lowered = mSaved;
        lowered.rlim_cur = bytes;
        mValid = mValid && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (mValid)
            ::setrlimit(RLIMIT_FSIZE, &mSaved);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    // The limit was lowered.
    bool valid() const { return mValid; }

private:
    rlimit mSaved{};
    bool mValid = false;
};

} // namespace vellumo
