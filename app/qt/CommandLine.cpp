/*
 * Parses the launcher's options and answers those that need no window. An answer gives an exit
 * code: 0 once printed, 1 when the output could not be written, 2 for a command line that is
 * refused, with the reason and usage on stderr. With no help or version option the result is -1,
 * and only then is `wine` set.
 */
#include "CommandLine.h"

#include "config/BuildOptions.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace app
{
namespace
{

const char kUsage[] = "Usage: kestrin-launcher [--wine PATH] [--help | --version]\n";

// A printf format: its one %s takes the server's address, so any other percent sign added here
// must be doubled.
const char kHelp[] =
    "\n"
    "Sets up and starts the Kestrin Realm game client, VKR.exe, for the game server at %s.\n"
    "Run it in the client's folder. Started elsewhere, it runs in the client folder chosen\n"
    "last, or in the one client folder found in Wine's prefixes or in ~/Games, or asks for\n"
    "the folder.\n"
    "\n"
    "  --wine PATH  run a Windows client with the Wine program at PATH, as WINE=PATH does\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "See kestrin-launcher(1).\n";

int printed()
{
    // Output may still sit in the buffer, so a failed write, to a full disk say, may show only at
    // the flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int refused(const QString &why)
{
    std::fprintf(stderr, "kestrin-launcher: %s\n%s", why.toLocal8Bit().constData(), kUsage);
    return 2;
}

} // namespace

int answerCommandLine(int argc, char **argv, std::string &wine)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption wineOption("wine", {}, "PATH");
    parser.addOption(wineOption);
    if (!parser.parse(arguments))
        return refused(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refused("unexpected argument '" + parser.positionalArguments().first() + "'");
    // The first of them counts, as it would with a program that ends at its first option.
    QStringList given = parser.optionNames();
    // --wine must not count as the first option: "--wine PATH --version" still prints the version.
    given.removeAll("wine");
    if (given.isEmpty()) {
        const QStringList wines = parser.values(wineOption);
        // The last --wine wins; without one, `wine` is emptied.
        wine = wines.isEmpty() ? std::string() : wines.last().toLocal8Bit().toStdString();
        return -1;
    }
    if (version.names().contains(given.first())) {
        std::printf("kestrin-launcher %s\n", KRL_PROJECT_VERSION);
        return printed();
    }
    std::fputs(kUsage, stdout);
    std::printf(kHelp, build::ServerAddress);
    return printed();
}

} // namespace app
