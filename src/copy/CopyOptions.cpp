/*
 * Turns the words given after the program's name into a TCopyOptions by running getopt_long over a
 * rebuilt argv and checking each value as it is read, then the options together once all are read.
 * Copies must be a whole number from 1 to 99, and distances are millimetres from -1000 to 1000,
 * written with a point or a comma. Any word that cannot be followed raises ECopyUsage with a
 * message quoting it. --help and --version end the parse at once. The help and version texts
 * printed for those actions also live here.
 */
#include "CopyOptions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <getopt.h>

namespace {

// The codes start at 1, so none of them equals -1 (the end), ':' (a missing value) or '?' (an
// unknown option), which getopt_long also answers.
enum Option { kSource = 1, kPrinter, kOutput, kCopies, kMonochrome, kLeft, kTop, kList, kHelp, kVersion };

// getopt_long needs the all-zero entry at the end. A null flag pointer makes it answer the fourth
// field, one of the codes above.
const option kOptions[] = {
    {"source", required_argument, nullptr, kSource},   {"printer", required_argument, nullptr, kPrinter},
    {"output", required_argument, nullptr, kOutput},   {"copies", required_argument, nullptr, kCopies},
    {"monochrome", no_argument, nullptr, kMonochrome}, {"left", required_argument, nullptr, kLeft},
    {"top", required_argument, nullptr, kTop},         {"list", no_argument, nullptr, kList},
    {"help", no_argument, nullptr, kHelp},             {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Farther than this from the printable corner a picture is on no paper.
constexpr Extended kMostMm = 1000;

std::string Quoted(const std::string& text) { return "« " + text + " »"; }

// from_chars must use up the whole text: "3x", " 3", "+3" and "" are all refused, as are "0" and
// "100". "12" gives 12.
int Copies(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > 99)
        throw ECopyUsage(Quoted(text) + " n'est pas un nombre de copies correct : donnez un nombre entier de 1 "
                                        "à 99");
    return value;
}

// The comma becomes a point, so "12,5" reads as 12.5. from_chars accepts "inf" and "nan", which
// isfinite then refuses. "1000" passes, but "1000.5" is refused.
Extended Millimetres(const std::string& option, const std::string& text)
{
    std::string number = text;
    for (char& c : number)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
        std::fabs(value) > kMostMm)
        throw ECopyUsage(Quoted(text) + " n'est pas une distance correcte pour --" + option +
                         " : donnez des millimètres, de -1000 à 1000 (par exemple 20 ou 12,5)");
    return value;
}

} // namespace

TCopyOptions ParseCopyOptions(const std::vector<std::string>& arguments)
{
    // The first word stands where the program's name would be, since getopt_long reads from index
    // 1. argv points into the strings held by words, so words must not change while parsing goes
    // on.
    std::vector<std::string> words{"vantric-copy"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    TCopyOptions options;
    // getopt keeps its state in globals: 0 starts it afresh. It says nothing itself, and stops at the first
    // word that is no option (nothing is taken but options).
    optind = 0;
    opterr = 0;
    const int argc = static_cast<int>(words.size());
    for (;;) {
        // The index of the word about to be read, kept so that an error can quote it. optind is
        // still 0 before the first call, and that word is index 1.
        const int previous = optind > 0 ? optind : 1;
        // "+" stops at the first word that is not an option instead of moving it to the end. The
        // leading ':' makes a missing value answer ':' rather than '?'.
        const int c = getopt_long(argc, argv.data(), "+:", kOptions, nullptr);
        if (c == -1)
            break;
        const std::string given = previous < argc ? argv[static_cast<size_t>(previous)] : "";
        const std::string value = optarg ? optarg : "";
        // "--source=" gives an empty but non-null optarg. A name option is refused then, while
        // options without a value leave optarg null.
        if (optarg && value.empty() && (c == kSource || c == kPrinter || c == kOutput))
            throw ECopyUsage("l'option " + Quoted(given.substr(0, given.find('='))) + " demande un nom");
        switch (c) {
        case kSource: options.Source = value; break;
        case kPrinter: options.Printer = value; break;
        case kOutput: options.Output = value; break;
        case kCopies: options.Copies = Copies(value); break;
        case kMonochrome: options.Monochrome = true; break;
        case kLeft: options.LeftMm = Millimetres("left", value); break;
        case kTop: options.TopMm = Millimetres("top", value); break;
        // Unlike help and version, this does not return: the words after it are still checked.
        case kList: options.Action = TCopyOptions::caList; break;
        // Returning here skips every later word, so "--help --bogus" prints the help. "--bogus
        // --help" fails first.
        case kHelp: options.Action = TCopyOptions::caHelp; return options;
        case kVersion: options.Action = TCopyOptions::caVersion; return options;
        case ':': throw ECopyUsage("l'option " + Quoted(given.substr(0, given.find('='))) + " demande une valeur");
        default: throw ECopyUsage("option inconnue ou ambiguë : " + Quoted(given));
        }
    }
    // A word left over stopped the parse. Words after "--" are skipped past by getopt and land
    // here too.
    if (optind < argc)
        throw ECopyUsage("argument en trop : " + Quoted(argv[static_cast<size_t>(optind)]) +
                         " (les valeurs se donnent après leur option, par exemple --source test:0)");
    // A source is named in a TWAIN identity, whose name field holds 33 characters.
    if (options.Source.size() > 33)
        throw ECopyUsage("le nom de source " + Quoted(options.Source) +
                         " est trop long (33 caractères au plus) : donnez le nom que --list affiche");
    // This is checked after the loop, so the order of the two options does not matter.
    if (!options.Printer.empty() && !options.Output.empty())
        throw ECopyUsage("--printer et --output ne vont pas ensemble : imprimez, ou écrivez un fichier PDF");
    return options;
}

std::string CopyHelpText()
{
    return "Utilisation : vantric-copy [OPTION]...\n"
           "Copie une page du scanner sur une imprimante ou dans un fichier PDF, sans fenêtre : la page est\n"
           "numérisée sans la boîte de dialogue du scanner, posée à sa taille réelle sur une page A4, à la\n"
           "distance donnée du coin de la zone imprimable, puis imprimée.\n"
           "\n"
           "  --source NOM           le scanner : un nom SANE tel que « scanimage -L » le montre (test:0),\n"
           "                         ou le nom d'une source que --list affiche ; sinon la source par défaut\n"
           "  --printer NOM          l'imprimante (file d'attente CUPS) ; sinon l'imprimante par défaut\n"
           "  --output FICHIER.pdf   écrire la page dans un fichier PDF au lieu de l'imprimer\n"
           "  --copies N             nombre de copies, de 1 à 99 (1 par défaut)\n"
           "  --monochrome           imprimer en noir et blanc (en couleur par défaut)\n"
           "  --left MM              distance au bord gauche de la zone imprimable, en millimètres (0)\n"
           "  --top MM               distance au bord haut de la zone imprimable, en millimètres (0)\n"
           "  --list                 afficher les sources, puis les imprimantes, une par ligne\n"
           "  --help                 afficher cette aide\n"
           "  --version              afficher la version\n"
           "\n"
           "Dans un fichier PDF, chaque copie est une page, et --monochrome y met l'image en niveaux de gris.\n"
           "La progression et les erreurs sont écrites sur la sortie d'erreur.\n"
           "\n"
           "Code de sortie : 0 quand l'imprimante (ou le fichier) a la copie ; 1 quand la numérisation a\n"
           "échoué ou a été annulée ; 2 pour une option incorrecte ; 3 quand l'imprimante (ou le fichier) ne\n"
           "peut pas prendre la copie : une page déjà numérisée est alors enregistrée dans un fichier que le\n"
           "message nomme ; 130, 143 ou 129 quand SIGINT (Ctrl+C), SIGTERM ou SIGHUP l'a interrompu : la\n"
           "numérisation est arrêtée et l'impression pas encore transmise est annulée, sans copie faite (le\n"
           "message dit si l'imprimante avait déjà la copie).\n"
           "\n"
           "Exemple : vantric-copy --source test:0 --output copie.pdf --left 20 --top 30\n";
}

// VANTRIC_VERSION must expand to a string literal, joined to its neighbours at compile time.
std::string CopyVersionText() { return "vantric-copy (Vantric) " VANTRIC_VERSION "\n"; }
