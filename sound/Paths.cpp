/*
 * Splits paths by the last '/' or the last '.', working on the text alone without touching the
 * file system. ChangeExtension looks for the dot in the file name only, whereas GetExtension and
 * StripExtension search the whole path.
 */
#include "sound/Paths.h"

#include <cctype>

std::string GetFolderPart(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string GetFileNamePart(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? path : dot == 0 ? std::string() : path.substr(dot + 1);
    // tolower accepts only unsigned char values and EOF, so bytes above 127 must be cast first.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string StripExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return path;
    return path.substr(0, dot);
}

std::string ChangeExtension(const std::string& path, const std::string& extension)
{
    size_t slash = path.rfind('/');
    // Keeps the slash so that the parts simply join again: "/a/b.wav" splits into "/a/" and
    // "b.wav".
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot starts a hidden file's name, not an extension.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return folder + name + "." + extension;
}
