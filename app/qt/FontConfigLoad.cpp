#include "FontConfigLoad.h"

#ifdef KRL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#endif

namespace
{

#ifdef KRL_HAVE_FONTCONFIG
// The launcher's font file as installed beside it, or in the build tree, beside the program.
std::string besideProgram()
{
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    for (const auto &place : {folder / "fonts.conf", folder / "../lib/kestrin-launcher/fonts.conf"})
        if (std::filesystem::is_regular_file(place, failed))
            return place.string();
    return {};
}

std::string matchedFamily(const char *family)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *name = nullptr;
    std::string found;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        found = reinterpret_cast<const char *>(name);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}
#endif

} // namespace

FontConfigLoad::FontConfigLoad(std::string fontFile)
{
#ifdef KRL_HAVE_FONTCONFIG
    // Fontconfig reads the environment as it goes; the only change Qt makes to it while the
    // application object is made is removing a desktop's start-up id. With one set, the
    // configuration is read where Qt reads it, after that change.
    if (std::getenv("DESKTOP_STARTUP_ID"))
        return;
    if (fontFile.empty())
        fontFile = besideProgram();
    // A failure here is the one Qt meets when it reads the configuration itself: nothing to do.
    thread_ = std::thread([this, fontFile] {
        if (!FcInit())
            return;
        // It names no font folder: the fonts already found stay as they are.
        if (!fontFile.empty())
            FcConfigParseAndLoad(FcConfigGetCurrent(),
                                 reinterpret_cast<const FcChar8 *>(fontFile.c_str()), FcFalse);
        formFamily_ = matchedFamily("MS Sans Serif");
    });
#else
    (void)fontFile;
#endif
}

FontConfigLoad::~FontConfigLoad()
{
    wait();
}

void FontConfigLoad::wait()
{
    if (thread_.joinable())
        thread_.join();
}
