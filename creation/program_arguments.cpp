// SPDX-License-Identifier: MIT
#include "creation/program_arguments.h"

#include "creation/program_flow.h"

namespace {
constexpr std::string_view kLines = "--lignes";
constexpr std::string_view kTerminalColours = "--couleurs-du-terminal";
}  // namespace

std::optional<ArgumentAnswer> answerArguments(const std::vector<std::string_view>& words,
                                              StartOptions& options) {
  if (words.empty()) return std::nullopt;
  const bool help = words[0] == "--help";
  const bool version = words[0] == "--version";
  if (words.size() == 1 && help) {
    return ArgumentAnswer{
        "Usage: quelmar [--lignes] [--couleurs-du-terminal] (lecteur d'écran : --lignes)\n"
        "Crée un personnage pas à pas : attributs, race, niveaux, feuille de personnage.\n"
        "Les réponses se lisent au clavier ou sur l'entrée standard, une par ligne.\n"
        "  --lignes                écrit la partie ligne par ligne sans dessiner l'écran,\n"
        "                          pour un lecteur d'écran ou une plage braille (Orca,\n"
        "                          NVDA, speakup, BRLTTY) ; chaque réponse se tape comme\n"
        "                          une ligne du terminal\n"
        "  --couleurs-du-terminal  garde les couleurs du terminal au lieu de celles du PC\n"
        "  --help                  affiche cette aide\n"
        "  --version               affiche la version\n",
        false, 0};
  }
  if (words.size() == 1 && version)
    return ArgumentAnswer{std::string(kVersionText) + "\n", false, 0};
  // The word named is the first one not understood: "extra" in
  // "--help extra".
  std::optional<std::string_view> unexpected;
  if (help || version) {
    unexpected = words[1];
  } else {
    for (const std::string_view word : words) {
      if (word == kLines && !options.lines) {
        options.lines = true;
      } else if (word == kTerminalColours && !options.terminalColours) {
        options.terminalColours = true;
      } else {
        unexpected = word;
        break;
      }
    }
  }
  if (!unexpected) return std::nullopt;
  return ArgumentAnswer{"quelmar: argument inattendu : " + std::string(*unexpected) +
                            " (voir quelmar --help)\n",
                        true, kBadArgumentStatus};
}
