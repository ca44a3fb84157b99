# Sourced by the stages that run Wine.
#
# wine_server_folder PREFIX: the folder Wine keeps its server's socket in for PREFIX, under
# /tmp, named after the prefix's device and inode (so read it while the prefix exists).
wine_server_folder() {
    echo "server-$(stat -c '%D' "$1")-$(printf '%x' "$(stat -c '%i' "$1")")"
}

# wine_remove_server_folder NAME: removes the server folder NAME (from wine_server_folder)
# and its parent, once empty, after the server has ended.
wine_remove_server_folder() {
    local dir
    for dir in /tmp/wine-*/"$1" /tmp/.wine-"$(id -u)"/"$1"; do
        if [ -d "$dir" ]; then
            rm -rf "$dir"
            rmdir "$(dirname "$dir")" 2>/dev/null || true
        fi
    done
}
