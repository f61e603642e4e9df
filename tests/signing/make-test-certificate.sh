#!/usr/bin/env bash
# Makes a throw-away code-signing certificate for the tests, and the CA that issued it:
#   make-test-certificate.sh FOLDER
# FOLDER (in the build folder) receives ca.pem (what a test trusts), signing.p12 (certificate and
# key, what the build signs with) and signing.password (its password, readable by its owner
# alone). An existing set is kept, so that files signed earlier still verify. Never use these
# for anything that leaves the machine.
set -euo pipefail
folder=$1
if [ -s "$folder/ca.pem" ] && [ -s "$folder/signing.p12" ] && [ -s "$folder/signing.password" ]; then
    exit 0
fi
mkdir -p "$folder"
cd "$folder"
umask 077
rm -f ca.* signing.*
openssl rand -hex 24 >signing.password
openssl req -x509 -newkey rsa:3072 -nodes -sha256 -days 60 -keyout ca.key -out ca.pem \
    -subj "/CN=Throw-away test CA (build folder)" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:3072 -nodes -sha256 -keyout signing.key -out signing.csr \
    -subj "/CN=Throw-away test code signing (build folder)" 2>/dev/null
printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=codeSigning" "subjectKeyIdentifier=hash" \
    "authorityKeyIdentifier=keyid" >signing.ext
openssl x509 -req -sha256 -days 60 -in signing.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -extfile signing.ext -out signing.pem 2>/dev/null
openssl pkcs12 -export -inkey signing.key -in signing.pem -certfile ca.pem -out signing.p12 \
    -passout file:signing.password
# Only the PKCS#12 file and its password are needed from here on.
rm -f ca.key ca.srl signing.key signing.csr signing.ext signing.pem
chmod 644 ca.pem
echo "made a throw-away code-signing certificate in $folder"
