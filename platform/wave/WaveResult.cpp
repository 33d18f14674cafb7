/*
 * Turns a result code into a fixed Japanese sentence for the user, and does so for every number,
 * known or not.
 */
#include "platform/wave/WaveResult.h"

namespace platform {

std::string WaveErrorText(WaveResult code)
{
    switch (code) {
    case WAVE_OK: return "エラーはありません。";
    case WAVE_ERR_BADDEVICEID: return "指定されたサウンドデバイスがありません。";
    case WAVE_ERR_INVALHANDLE: return "サウンドデバイスは閉じられています。";
    case WAVE_ERR_NODRIVER: return "サウンドサーバーに接続できないか、サウンドデバイスが使えなくなりました。";
    case WAVE_ERR_NOMEM: return "サウンドデバイスのためのメモリが足りません。";
    case WAVE_ERR_INVALPARAM: return "サウンドデバイスに正しくない値が渡されました。";
    case WAVE_ERR_BADFORMAT: return "サウンドデバイスはこのデータ形式を扱えません。";
    case WAVE_ERR_STILLPLAYING: return "サウンドデバイスはまだこのバッファを使っています。";
    case WAVE_ERR_UNPREPARED: return "バッファが準備されていません。";
    // WAVE_ERR_ERROR has no case of its own and gets this general text, as does a code outside the
    // list.
    default: return "サウンドデバイスでエラーが発生しました。";
    }
}

} // namespace platform
