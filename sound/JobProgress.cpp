/*
 * Builds the Japanese failure texts of file jobs, each ending with the path on its own line, and
 * shows them through Tell as a warning box.
 */
#include "sound/JobProgress.h"

#include "platform/ui/MessageBox.h"

namespace {

void Tell(const std::string& text) { platform::ShowMessage(text, std::string(), platform::MB_OK | platform::MB_ICONWARNING); }

} // namespace

void TellCannotCreate(const std::string& path)
{
    Tell("ファイルを作成できませんでした。\n" + path);
}

void TellWriteFailure(platform::WriteStatus status, const std::string& path)
{
    if (status == platform::WriteStatus::DiskFull)
        Tell("ディスクがいっぱいになったので、ファイルを書き終えることができませんでした。\n" + path);
    else
        Tell("ファイルに書き込めませんでした。\n" + path);
}
