// GBK conversion through iconv, and the byte-wise comparison in GBK.
#include "base/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace base {

namespace {

// Length of the UTF-8 sequence that starts with byte `b`, or 1 for a stray byte.
size_t Utf8Length(unsigned char b) {
    if (b < 0x80) {
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        return 2;
    }
    if ((b & 0xF0) == 0xE0) {
        return 3;
    }
    if ((b & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

std::string Convert(const char* to, const char* from, const std::string& in, const char* bad,
                    bool utf8Input) {
    // One descriptor per direction and thread, opened on first use.
    struct Descriptor {
        iconv_t cd;
        Descriptor(const char* t, const char* f) : cd(iconv_open(t, f)) {}
        ~Descriptor() {
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(cd);
            }
        }
    };
    thread_local Descriptor toGbk("GBK", "UTF-8"), toUtf8("UTF-8", "GBK");
    iconv_t cd = utf8Input ? toGbk.cd : toUtf8.cd;
    (void)to;
    (void)from;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return in;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[256];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // An unconvertible or invalid sequence: one replacement, then skip it.
            out += bad;
            size_t skip = utf8Input
                              ? Utf8Length(static_cast<unsigned char>(*src))
                              : (static_cast<unsigned char>(*src) >= 0x81 && srcLeft >= 2 ? 2 : 1);
            if (skip > srcLeft) {
                skip = srcLeft;
            }
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string Utf8ToGbk(const std::string& utf8) {
    if (IsAscii(utf8)) {
        return utf8;  // GBK and UTF-8 agree on ASCII
    }
    return Convert("GBK", "UTF-8", utf8, "?", true);
}

std::string GbkToUtf8(const std::string& gbk) {
    if (IsAscii(gbk)) {
        return gbk;
    }
    return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", false);
}

int CompareGbk(const std::string& a, const std::string& b) {
    std::string ga = Utf8ToGbk(a), gb = Utf8ToGbk(b);
    // std::string::compare uses char_traits<char>, which compares as unsigned char.
    int c = ga.compare(gb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace base
