#include "viewerlib/UriC.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "foundation/HexCoding.h"
#include "foundation/YRegex.h"

struct UriC::Body {
    StringC scheme;
    StringC user;
    StringC password;
    StringC host;
    StringC port;
    StringC path;
    PagedArrayC<StringPairC> query;
    StringC fragment;
};

namespace {

const char* const kUriPattern = R"re(^(([^/?#]*):/)?(/([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?)re";
const char* const kPathPattern = "([^/]+)(/(.*))?";
const char* const kAuthorityPattern = "^(([^@]+)@)?([^:]+)?(:(.+))?";

// The characters written as "%XX" in query keys and values.
constexpr std::array<bool, 256> kEscapeSet = [] {
    std::array<bool, 256> set{};
    for (const char* c = ":/?#[]@!$&'()+,;=~\\{}|<>`\"^%"; *c != '\0'; ++c) set[static_cast<unsigned char>(*c)] = true;
    return set;
}();

// A group that took no part in the match counts as empty.
StringC Group(PagedArrayC<StringC>& groups, int i) {
    const StringC* group = groups.At(i);
    return group != nullptr ? *group : StringC();
}

bool Match(const char* pattern, const StringC& text, PagedArrayC<StringC>& groups) {
    YRegex regex;
    return regex.Init(pattern, 0).Code() == yr_Success && regex.Execute(text, groups).Code() == yr_Success;
}

}  // namespace

UriC::UriC() : body_(new Body) {}

UriC::UriC(const StringC& text) : UriC() { parse(text); }

UriC::~UriC() { delete body_; }

void UriC::setScheme(const StringC& scheme) { body_->scheme = scheme; }

void UriC::setSchemeParts(const PagedArrayC<StringC>& parts) {
    StringC joined;
    const int first = parts.NextUsed(-1);
    // Joined by position: an empty or null element still has its ":".
    for (int i = first; i >= 0; i = parts.NextUsed(i)) {
        if (i != first) joined += ":";
        joined += *parts.Get(i);
    }
    setScheme(joined);
}

void UriC::setUser(const StringC& user) { body_->user = user; }

void UriC::setPassword(const StringC& password) { body_->password = password; }

void UriC::setHost(const StringC& host) { body_->host = host; }

void UriC::setPort(int port) { body_->port = port == 0 ? StringC() : IntToString(port, 10); }

void UriC::setPath(const StringC& path) { body_->path = path; }

void UriC::setFragment(const StringC& fragment) { body_->fragment = fragment; }

StringC UriC::scheme() const { return body_->scheme; }

StringC UriC::user() const { return body_->user; }

StringC UriC::password() const { return body_->password; }

StringC UriC::host() const { return body_->host; }

int UriC::port() const { return atoi(body_->port.CStr()); }

StringC UriC::path() const { return body_->path; }

StringC UriC::fragment() const { return body_->fragment; }

void UriC::clear() {
    body_->scheme = body_->user = body_->password = body_->host = body_->port = body_->path = body_->fragment =
        StringC();
    for (int i = body_->query.HighestUsed(); i >= 0; i = body_->query.HighestUsed()) body_->query.Remove(i);
}

bool UriC::parse(const StringC& text) {
    clear();
    PagedArrayC<StringC> groups;
    if (!Match(kUriPattern, text, groups)) return false;
    const StringC scheme = Group(groups, 2);
    StringC authority = Group(groups, 4);
    StringC path = Group(groups, 5);
    // Without "//" the first path segment is the authority.
    if (Group(groups, 3).Length() == 0 && path.Length() > 0) {
        PagedArrayC<StringC> pathGroups;
        if (Match(kPathPattern, path, pathGroups)) {
            authority = Group(pathGroups, 1);
            path = Group(pathGroups, 3);
        }
    }
    if (path.CStr()[0] == '/') path = path.Mid(1);
    if (!splitAuthority(authority)) {
        clear();
        return false;
    }
    body_->scheme = scheme;
    body_->path = path;
    body_->fragment = Group(groups, 9);
    appendQuery(Group(groups, 7));
    return true;
}

bool UriC::splitAuthority(const StringC& authority) {
    PagedArrayC<StringC> groups;
    if (!Match(kAuthorityPattern, authority, groups)) return false;
    // Colons before the user and between user and password are passed over.
    const StringC userInfo = Group(groups, 2);
    const char* info = userInfo.CStr();
    info += strspn(info, ":");
    const size_t userLength = strcspn(info, ":");
    body_->user = StringC(info, 0, static_cast<int>(userLength));
    const char* password = info + userLength;
    body_->password = password + strspn(password, ":");
    body_->host = Group(groups, 3);
    body_->port = Group(groups, 5);
    return true;
}

void UriC::appendQuery(const StringC& query) {
    PagedArrayC<StringC> items;
    split(query, "&", items);
    for (int i = items.NextUsed(-1); i >= 0; i = items.NextUsed(i)) {
        PagedArrayC<StringC> halves;
        split(*items.At(i), "=", halves);
        StringPairC* pair = body_->query.At(body_->query.HighestUsed() + 1, true);
        if (pair != nullptr) *pair = StringPairC(percentDecode(Group(halves, 0)), percentDecode(Group(halves, 1)));
    }
}

void UriC::split(const StringC& text, const char* separator, PagedArrayC<StringC>& pieces) {
    const int length = text.Length();
    const int separatorLength = static_cast<int>(strlen(separator));
    int index = 0;
    for (int position = 0; position < length; ++index) {
        int next = text.Find(position, separator);
        if (next < 0) next = length;
        if (StringC* piece = pieces.At(index, true)) *piece = text.Mid(position, next - position);
        position = next + separatorLength;
    }
}

// A "%" without two hex digits after it stays as it is, and so does "%00",
// which a text cannot hold.
StringC UriC::percentDecode(const StringC& text) {
    StringC out;
    const char* p = text.CStr();
    while (*p != '\0') {
        if (p[0] == '%' && p[1] != '\0' && p[2] != '\0') {
            const int high = HexDigitValue(static_cast<unsigned char>(p[1]));
            const int low = HexDigitValue(static_cast<unsigned char>(p[2]));
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                out += static_cast<char>(high * 16 + low);
                p += 3;
                continue;
            }
        }
        out += *p++;
    }
    return out;
}

StringC UriC::escape(const StringC& text) {
    static const char kHex[] = "0123456789ABCDEF";
    StringC out;
    for (const char* p = text.CStr(); *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (kEscapeSet[c]) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += *p;
        }
    }
    return out;
}

void UriC::addQueryItem(const StringC& key, const StringC& value) {
    removeQueryItem(key);
    if (StringPairC* pair = body_->query.At(body_->query.HighestUsed() + 1, true)) *pair = StringPairC(key, value);
}

StringC UriC::queryItem(const StringC& key) const {
    for (int i = body_->query.PrevUsed(-1); i >= 0; i = body_->query.PrevUsed(i)) {
        const StringPairC* pair = body_->query.At(i);
        if (pair->first() == key) return pair->second();
    }
    return StringC();
}

void UriC::queryItems(PagedArrayC<StringPairC>& out) const {
    for (int i = out.HighestUsed(); i >= 0; i = out.HighestUsed()) out.Remove(i);
    int index = 0;
    for (int i = body_->query.NextUsed(-1); i >= 0; i = body_->query.NextUsed(i)) {
        if (StringPairC* copy = out.At(index++, true)) *copy = *body_->query.At(i);
    }
}

void UriC::removeQueryItem(const StringC& key) {
    for (int i = body_->query.NextUsed(-1); i >= 0; i = body_->query.NextUsed(i)) {
        if (body_->query.At(i)->first() == key) body_->query.Remove(i);
    }
}

StringC UriC::toText() const {
    Body& b = *body_;
    StringC text = b.scheme + "://" + b.user;
    if (b.password.Length() > 0) text += ":" + b.password;
    if (b.user.Length() > 0 || b.password.Length() > 0) text += "@";
    text += b.host;
    if (b.port.Length() > 0) text += ":" + b.port;
    if (b.path.Length() > 0) text += "/" + b.path;
    char separator = '?';
    for (int i = b.query.NextUsed(-1); i >= 0; i = b.query.NextUsed(i)) {
        const StringPairC* pair = b.query.At(i);
        text += separator;
        text += escape(pair->first()) + "=" + escape(pair->second());
        separator = '&';
    }
    if (b.fragment.Length() > 0) text += "#" + b.fragment;
    return text;
}

StringC UriC::toString() const { return toText(); }

StringC UriC::toPartialString(const UriPartFlags& flags) const {
    UriC partial;
    if (flags.word[0] & URI_PART_SCHEME) partial.setScheme(scheme());
    if (flags.word[0] & URI_PART_HOST) partial.setHost(host());
    if (flags.word[0] & URI_PART_USER) partial.setUser(user());
    if (flags.word[1] & URI_PART_PORT) partial.setPort(port());
    if (flags.word[0] & URI_PART_QUERY) {
        for (int i = body_->query.NextUsed(-1); i >= 0; i = body_->query.NextUsed(i)) {
            const StringPairC* pair = body_->query.At(i);
            partial.addQueryItem(pair->first(), pair->second());
        }
    }
    if (flags.word[1] & URI_PART_FRAGMENT) partial.setFragment(fragment());
    return partial.toString();
}
