#pragma once

#include <cstdint>

#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"
#include "viewerlib/StringPairC.h"

// Bits of UriPartFlags::word[0].
constexpr uint32_t URI_PART_SCHEME = 0x1;
constexpr uint32_t URI_PART_USER = 0x2;
constexpr uint32_t URI_PART_HOST = 0x4;
constexpr uint32_t URI_PART_QUERY = 0x8;
// Bits of UriPartFlags::word[1].
constexpr uint32_t URI_PART_PORT = 0x1;
constexpr uint32_t URI_PART_FRAGMENT = 0x2;

// The parts that UriC::toPartialString copies; password and path are never copied.
struct UriPartFlags {
    uint32_t word[2] = {0, 0};
};

// A URI or connection string in parts: scheme://user:password@host:port/path?query#fragment.
// Only query keys and values are percent-escaped in the text form.
class UriC {
public:
    UriC();
    // A failed parse leaves every part empty.
    explicit UriC(const StringC& text);
    UriC(const UriC&) = delete;
    UriC& operator=(const UriC&) = delete;
    virtual ~UriC();

    virtual void setScheme(const StringC& scheme);
    // The used elements joined with ":".
    virtual void setSchemeParts(const PagedArrayC<StringC>& parts);
    virtual void setUser(const StringC& user);
    virtual void setPassword(const StringC& password);
    virtual void setHost(const StringC& host);
    // 0 empties the port.
    virtual void setPort(int port);
    virtual void setPath(const StringC& path);
    virtual void setFragment(const StringC& fragment);
    virtual StringC toPartialString(const UriPartFlags& flags) const;
    virtual StringC toString() const;

    // Replaces every part; false only when the matcher fails.
    bool parse(const StringC& text);

    StringC scheme() const;
    StringC user() const;
    StringC password() const;
    StringC host() const;
    // Leading digits of the port text; 0 when there are none.
    int port() const;
    StringC path() const;
    StringC fragment() const;

    // Drops every pair of the key, then appends the pair at the end.
    void addQueryItem(const StringC& key, const StringC& value);
    // Value of the last pair of the key; empty when there is none.
    StringC queryItem(const StringC& key) const;
    // Replaces out with copies of the pairs, in order, from index 0.
    void queryItems(PagedArrayC<StringPairC>& out) const;
    void removeQueryItem(const StringC& key);

private:
    struct Body;

    void clear();
    bool splitAuthority(const StringC& authority);
    void appendQuery(const StringC& query);
    StringC toText() const;
    static void split(const StringC& text, const char* separator, PagedArrayC<StringC>& pieces);
    static StringC percentDecode(const StringC& text);
    static StringC escape(const StringC& text);

    Body* body_;
};
