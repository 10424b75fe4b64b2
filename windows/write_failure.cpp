// SPDX-License-Identifier: MIT
#include "windows/write_failure.h"

#include <string_view>

namespace {

// Pairs Windows error codes with French wording, several codes sharing one text where the reader
// needs no distinction. The table is searched in order and holds views of literals, so a lookup
// allocates only the string it returns.
struct NamedError {
  DWORD error;
  std::string_view text;
};

// The failures WriteFile and the console's writes end with on a file, a
// pipe or a console.
constexpr NamedError kNamedErrors[] = {
    {ERROR_DISK_FULL, "plus de place sur le disque"},
    {ERROR_HANDLE_DISK_FULL, "plus de place sur le disque"},
    {ERROR_BROKEN_PIPE, "tube rompu"},
    {ERROR_NO_DATA, "tube rompu"},
    {ERROR_PIPE_NOT_CONNECTED, "tube rompu"},
    {ERROR_INVALID_HANDLE, "descripteur de fichier invalide"},
    {ERROR_ACCESS_DENIED, "permission refusée"},
    {ERROR_WRITE_FAULT, "erreur d'écriture"},
    {ERROR_WRITE_PROTECT, "support protégé en écriture"},
    {ERROR_NOT_ENOUGH_MEMORY, "mémoire insuffisante"},
    {ERROR_OUTOFMEMORY, "mémoire insuffisante"},
    {ERROR_NOT_READY, "périphérique absent"},
    {ERROR_DEV_NOT_EXIST, "périphérique absent"},
    {ERROR_NETNAME_DELETED, "connexion fermée par l'autre côté"},
};

}  // namespace

// The first match wins, so a code listed twice would use its earlier text. A code outside the
// table, such as 1234, gives "erreur système 1234", so the result is never empty.
std::string writeFailureText(DWORD error) {
  for (const NamedError& named : kNamedErrors)
    if (named.error == error) return std::string(named.text);
  return "erreur système " + std::to_string(error);
}
