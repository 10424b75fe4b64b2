// SPDX-License-Identifier: MIT
#include "app/write_failure.h"

#include <cerrno>
#include <string_view>

namespace {

// Turns an errno value into words by walking a constant table and copying the text of the first
// row that matches. The texts are views of string literals, so they last as long as the program.
struct NamedError {
  int error;
  std::string_view text;
};

// The failures write(2) can end with on a file, a pipe, a socket or a
// terminal.
constexpr NamedError kNamedErrors[] = {
    {ENOSPC, "plus de place sur le périphérique"},
    {EDQUOT, "quota de disque dépassé"},
    {EFBIG, "fichier trop volumineux"},
    {EIO, "erreur d'entrée-sortie"},
    {EBADF, "descripteur de fichier invalide"},
    {EPIPE, "tube rompu"},
    {EPERM, "opération non permise"},
    {EACCES, "permission refusée"},
    {EINVAL, "argument invalide"},
    {ENXIO, "périphérique absent"},
    {ENODEV, "périphérique absent"},
    {ECONNRESET, "connexion fermée par l'autre côté"},
    {EDESTADDRREQ, "pas d'adresse de destination"},
    {ENOBUFS, "plus de mémoire tampon disponible"},
    {ENOMEM, "mémoire insuffisante"},
    {ETIMEDOUT, "délai dépassé"},
};

}  // namespace

std::string writeFailureText(int error) {
  for (const NamedError& named : kNamedErrors)
    if (named.error == error) return std::string(named.text);
  // Reached when no row matched: 200, say, gives "erreur système 200", so the line on standard
  // error is never left without a reason.
  return "erreur système " + std::to_string(error);
}
