#pragma once

// The ACL and the extended attributes of a file as text, to compare a file
// before and after it was replaced, shared by the tests of several libraries.

#include <sys/acl.h>
#include <sys/xattr.h>

#include <string>

namespace testsupport {

// type: ACL_TYPE_ACCESS or, of a folder, ACL_TYPE_DEFAULT; false where the
// file system takes no ACL.
inline bool SetAcl(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t acl = acl_from_text(text);
    const bool set = acl != nullptr && acl_set_file(path.c_str(), type, acl) == 0;
    acl_free(acl);
    return set;
}

// The access ACL, one entry a line; its mode's three entries where it has no more.
inline std::string AclText(const std::string& path) {
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    char* text = acl != nullptr ? acl_to_text(acl, nullptr) : nullptr;
    const std::string result = text != nullptr ? text : "(none)";
    acl_free(text);
    acl_free(acl);
    return result;
}

// Every extended attribute, as "name=value" lines.
inline std::string AttributesText(const std::string& path) {
    std::string names(65536, '\0');
    const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return "(none)";
    names.resize(static_cast<size_t>(size));
    std::string text;
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t length = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(length < 0 ? 0 : static_cast<size_t>(length));
        text += name + "=" + value + "\n";
    }
    return text;
}

}  // namespace testsupport
