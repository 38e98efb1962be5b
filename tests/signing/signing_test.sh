#!/usr/bin/env bash
# signing_test.sh SOURCE_DIR BUILD_DIR PACKAGE [CERTIFICATE]
#
# Makes a throwaway root and a code-signing certificate it issued, then checks
# with `osslsigncode verify` against that root:
#   - the build's signing step (cmake/TavrinSigning.cmake) on a program and a
#     package of a small project, configured by environment variables
#     (PKCS#12 with a password file) and by cache variables (PEM certificate
#     and key), and that project left unsigned when nothing is configured;
#   - Tavrin.exe, TavrinSetupHelper.exe and the package of this build signed
#     by the same script, and a signed file that was changed afterwards
#     failing the check;
#   - a wrong password failing the signing instead of leaving a file
#     unsigned;
#   - this build's own files unsigned when no CERTIFICATE is configured for it.
# No time stamp: the tests reach no network.
set -uo pipefail
src=$1
build=$2
package=$3
build_certificate=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

quiet() { "$@" >>"$work/commands.log" 2>&1; }

# The certificates.
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 2 \
  -subj "/CN=Tavrin Throwaway Root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" &&
  quiet openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
    -subj "/O=Orlentex Test/CN=Tavrin Throwaway Signer" &&
  printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=codeSigning" >signer.ext &&
  quiet openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial \
    -out signer.pem -days 2 -extfile signer.ext &&
  printf 'throwaway-%s\n' "$RANDOM$RANDOM" >password.txt &&
  quiet openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem \
    -out signer.p12 -passout file:password.txt ||
  { cat commands.log; echo "FAIL: openssl could not make the certificates"; exit 1; }

# verify FILE: signed by our signer, chained to the throwaway root.
verify() {
  local out
  out=$(osslsigncode verify -CAfile root.pem -in "$1" 2>&1)
  if [ $? -ne 0 ] || ! grep -q "Tavrin Throwaway Signer" <<<"$out"; then
    fail "$1 does not verify against the throwaway root:"
    echo "$out" | tail -n 15
    return 1
  fi
}
unsigned() {
  local out
  out=$(osslsigncode verify -in "$1" 2>&1)
  if grep -q "Tavrin Throwaway Signer" <<<"$out" || ! grep -qi "no signature" <<<"$out"; then
    fail "$1 should be unsigned:"
    echo "$out" | tail -n 5
  fi
}

# The build's signing step, on a project of its own.
probe() { # NAME [cmake arguments...]; environment from the caller
  local name=$1
  shift
  quiet cmake -S "$src/tests/signing/probe" -B "probe-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-x86_64.cmake" -DTAVRIN_SOURCE_DIR="$src" \
    -DTAVRIN_PACKAGE="$package" "$@" &&
    quiet cmake --build "probe-$name"
}
if TAVRIN_SIGN_CERT="$work/signer.p12" TAVRIN_SIGN_PASSWORD_FILE="$work/password.txt" \
  probe environment; then
  verify probe-environment/probe.exe
  verify probe-environment/probe.msi
else
  fail "the project signed by environment variables did not build"
  tail -n 20 commands.log
fi
if probe cache -DTAVRIN_SIGN_CERT="$work/signer.pem" -DTAVRIN_SIGN_KEY="$work/signer.key"; then
  verify probe-cache/probe.exe
  verify probe-cache/probe.msi
else
  fail "the project signed by cache variables did not build"
  tail -n 20 commands.log
fi
if (unset TAVRIN_SIGN_CERT TAVRIN_SIGN_KEY TAVRIN_SIGN_PASSWORD_FILE TAVRIN_SIGN_TIMESTAMP_URL
  probe unsigned); then
  unsigned probe-unsigned/probe.exe
  unsigned probe-unsigned/probe.msi
else
  fail "the project without a certificate did not build"
  tail -n 20 commands.log
fi

# The product's files, signed by the same script.
sign() { # FILE [-D...]
  local file=$1
  shift
  cmake -DFILE="$file" -DOSSLSIGNCODE="$(command -v osslsigncode)" "$@" \
    -P "$src/cmake/TavrinSignFile.cmake" >>commands.log 2>&1
}
for product in "$build/bin/Tavrin.exe" "$build/bin/TavrinSetupHelper.exe" "$package"; do
  name=$(basename "$product")
  [ -z "$build_certificate" ] && unsigned "$product"
  cp "$product" "p12-$name" && cp "$product" "pem-$name"
  sign "p12-$name" -DCERT="$work/signer.p12" -DPASSWORD_FILE="$work/password.txt" &&
    verify "p12-$name" || fail "$name was not signed with the PKCS#12 file"
  sign "pem-$name" -DCERT="$work/signer.pem" -DKEY="$work/signer.key" &&
    verify "pem-$name" || fail "$name was not signed with the PEM certificate and key"
done

# A signed program changed afterwards no longer verifies.
cp p12-Tavrin.exe changed.exe
printf 'X' | dd of=changed.exe bs=1 seek=4096 conv=notrunc status=none
if osslsigncode verify -CAfile root.pem -in changed.exe >/dev/null 2>&1; then
  fail "a signed program changed after signing still verifies"
fi

# A wrong password fails the signing and leaves no file behind.
echo wrong >wrong.txt
cp "$build/bin/Tavrin.exe" wrong.exe
if sign wrong.exe -DCERT="$work/signer.p12" -DPASSWORD_FILE="$work/wrong.txt"; then
  fail "signing with a wrong password succeeded"
fi
[ -e wrong.exe.signed ] && fail "a failed signing left wrong.exe.signed"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "signing: all checks passed"
