#!/usr/bin/env bash
# Installs what is missing, builds, makes the embedded default database when
# there is none and starts the program in its program folder (build/bin).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

source scripts/build.sh
quelt_build quelt quelt-mkdb quelt-xlsread

cd "$BUILD/bin"
mkdir -p database temp image
# The report layouts live in the repository; the program reads them from rep/.
[ -e rep ] || ln -s "$ROOT/rep" rep
# Files delivered beside the program (the newsletter's 注意事項.txt).
for shipped in "$ROOT"/shipped/*; do
  [ -e "$(basename "$shipped")" ] || ln -s "$shipped" .
done
# The link file of the desktop kind, pointing at the embedded database.
if [ ! -f link.txt ]; then
  (umask 077; printf '2,(local),quelt,admin,harbinex,.\\image\\,.\\database\\,\r\n' > link.txt)
fi
[ -f database/basedb.db ] || ./quelt-mkdb --main database/basedb.db --schema "$ROOT/database"
[ -f database/zipcode.db ] || ./quelt-mkdb --zipcode database/zipcode.db --schema "$ROOT/database"

# Without a desktop the program draws on a virtual screen, unless a platform
# is named (QT_QPA_PLATFORM=vnc shows it to a VNC viewer).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./quelt "$@"
fi
exec ./quelt "$@"
