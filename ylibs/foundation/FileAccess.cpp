#include "foundation/FileAccess.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct AclFree {
    void operator()(void* acl) const { acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// A file system without ACLs or attributes holds none to keep.
bool Unsupported(int error) { return error == ENOTSUP || error == ENOSYS; }

// The mode that fopen would give a new file without a default ACL. The mask
// is read, never set: setting it, even for a moment, would change it for
// every thread.
mode_t CreationMode() {
    mode_t mask = 077;  // unknown: the file stays private
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        while (fgets(line, sizeof line, status) != nullptr) {
            if (strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        }
        fclose(status);
    }
    return 0666 & ~mask;
}

// The access ACL of the old file, set whole: one that says no more than the
// mode also takes away what the new file took from its folder's default ACL.
bool KeepAcl(int fd, const char* old) {
    const Acl acl(acl_get_file(old, ACL_TYPE_ACCESS));
    if (!acl) return Unsupported(errno);
    return acl_set_fd(fd, acl.get()) == 0;
}

// The first failure of the attributes' copy, which goes on past it.
struct CopyErrors : error_context {
    int first = 0;
};

void NoteError(error_context* context, const char*, ...) {
    auto* errors = static_cast<CopyErrors*>(context);
    if (errors->first == 0) errors->first = errno != 0 ? errno : EIO;
}

// Whether old has an attribute to copy: the ACL's are kept apart, and
// /etc/xattr.conf names those never copied. False when they cannot be listed.
bool HasAttributesToCopy(const char* old, bool& has) {
    has = false;
    std::string names;
    for (;;) {
        const ssize_t size = llistxattr(old, nullptr, 0);
        if (size <= 0) return size == 0 || Unsupported(errno);
        names.resize(static_cast<size_t>(size));
        const ssize_t listed = llistxattr(old, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<size_t>(listed));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: more of them meanwhile
    }
    for (const char* name = names.c_str(); name < names.c_str() + names.size(); name += strlen(name) + 1) {
        if (attr_copy_action(name, nullptr) == 0) has = true;
    }
    return true;
}

// Read through the old file, which must allow to be read for that.
bool KeepAttributes(int fd, const char* old) {
    bool has = false;
    if (!HasAttributesToCopy(old, has)) return false;
    if (!has) return true;
    const int source = open(old, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (source < 0) return false;
    CopyErrors errors{};
    errors.error = NoteError;
    const bool copied = attr_copy_fd(old, source, old, fd, nullptr, &errors) == 0;
    close(source);
    if (!copied) errno = errors.first != 0 ? errors.first : EIO;
    return copied;
}

// The default ACL as a file made with the mode 0666 gets it: no entry of the
// owner, the others or the group class (the mask, else the owning group) may
// execute it. Named entries stay as they are: the mask limits them.
bool MaskForNewFile(acl_t acl) {
    bool hasMask = false;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK) hasMask = true;
    }
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permissions) != 0) return false;
        const bool groupClass = tag == (hasMask ? ACL_MASK : ACL_GROUP_OBJ);
        if ((tag == ACL_USER_OBJ || tag == ACL_OTHER || groupClass) && acl_delete_perm(permissions, ACL_EXECUTE) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool KeepFileAccess(int fd, const char* old, const struct stat& info) {
    const bool owned =
        fchown(fd, info.st_uid, info.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
    // The mode comes after the owner: a change of owner may clear the
    // set-user and set-group bits. The ACL's mask then becomes the group's bits.
    return fchmod(fd, info.st_mode & (owned ? 07777 : 0777)) == 0 && KeepAcl(fd, old) && KeepAttributes(fd, old);
}

bool GiveNewFileAccess(int fd, const char* folder) {
    const Acl defaults(acl_get_file(folder, ACL_TYPE_DEFAULT));
    if (!defaults && !Unsupported(errno)) return false;
    if (!defaults || acl_entries(defaults.get()) <= 0) return fchmod(fd, CreationMode()) == 0;
    return MaskForNewFile(defaults.get()) && acl_set_fd(fd, defaults.get()) == 0;
}
