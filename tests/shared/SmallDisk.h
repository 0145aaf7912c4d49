#pragma once
// A program run with a small file system of its own: a tmpfs of a given size mounted on a folder
// in a private mount namespace, so that the mount is seen by that program and its children only
// and ends with it. What the program left in the folder is listed beside it before the mount
// goes.

#include <string>
#include <unistd.h>
#include <vector>

namespace tvx::test {

// `argv` run with a tmpfs of `size` (as mount's size= takes it: "2m") on `folder`; the names
// left in it go, one a line, to `listing` (a path outside `folder`). Where no file system can be
// mounted (no namespaces for this user) the program does not run and no listing is written.
inline std::vector<std::string> OnSmallDisk(const std::string& folder, const std::string& size,
                                            const std::string& listing,
                                            const std::vector<std::string>& argv) {
    std::vector<std::string> wrapped = {"/usr/bin/unshare", "--mount", "--propagation", "private"};
    // Without root, a user namespace of its own gives the right to mount.
    if (geteuid() != 0) {
        wrapped.push_back("--user");
        wrapped.push_back("--map-root-user");
    }
    const std::vector<std::string> shell = {"/bin/sh",
                                            "-c",
                                            "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 1\n"
                                            "folder=$2; listing=$3; shift 3\n"
                                            "\"$@\"; status=$?\n"
                                            "ls -A \"$folder\" > \"$listing\"\n"
                                            "exit $status\n",
                                            "small-disk",
                                            size,
                                            folder,
                                            listing};
    wrapped.insert(wrapped.end(), shell.begin(), shell.end());
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

} // namespace tvx::test
