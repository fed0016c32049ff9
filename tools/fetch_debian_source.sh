#!/bin/sh
# Fetches and unpacks Debian's source package PACKAGE of VERSION into OUT/PACKAGE-UPSTREAM, where
# UPSTREAM is VERSION without its epoch and Debian revision, and prints that folder:
#   tools/fetch_debian_source.sh PACKAGE VERSION OUT
# The source is fetched with apt-get source through a private apt configuration in OUT/apt
# (deb-src entries for the system's Debian mirrors), so the system's own sources are left as they
# are. Debian's patches are applied. A folder unpacked before (it holds .unpacked) is kept.
# Needs dpkg-dev. Exit status 0 fetched or kept, 1 failed.
set -eu

if [ $# -ne 3 ]; then
    echo "usage: fetch_debian_source.sh PACKAGE VERSION OUT" >&2
    exit 1
fi
package=$1
version=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
upstream=${version#*:}
upstream=${upstream%-*}
dir=$out/$package-$upstream
if [ -e "$dir/.unpacked" ]; then
    echo "$dir"
    exit 0
fi

apt_dir=$out/apt
rm -rf "$apt_dir" "$dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed=
[ -e "$keyring" ] && signed="[signed-by=$keyring] "
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    grep -i debian | sort -u |
    while read -r uri release; do echo "deb-src $signed$uri $release main"; done \
        >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
    echo "fetch_debian_source: apt knows no Debian mirror to fetch $package from" >&2
    exit 1
fi
set -- -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq
apt-get "$@" update >&2
(cd "$out" && apt-get "$@" source --download-only "$package=$version" >&2 &&
    dpkg-source -x --no-check "${package}_${version#*:}.dsc" "$package-$upstream" >/dev/null)
touch "$dir/.unpacked"
echo "$dir"
