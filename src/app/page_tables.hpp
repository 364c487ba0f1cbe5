// What the page and the game share: the key and pointer codes the page sends, the faces it
// loads, where it finds the saved language, and its own messages. The build writes these
// tables out for the page's script (page_tables.cpp), so the two sides never hold copies.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "lang/fonts.hpp"
#include "lang/languages.hpp"
#include "platform/pointer_frames.hpp"
#include "runtime/input.hpp"

namespace sumfall::app::page_tables {

// The page's save folder: local-storage items are named "<folder>/<file>".
inline constexpr std::string_view save_folder = "sumfall";

// A browser key (KeyboardEvent.key, a single letter in lower case) and the game's key.
struct BrowserKey {
    std::string_view name;
    rt::Key key;
};

inline constexpr std::array browser_keys{
    BrowserKey{"h", rt::Key::home},         BrowserKey{"m", rt::Key::menu},
    BrowserKey{"Backspace", rt::Key::back}, BrowserKey{"Escape", rt::Key::back},
    BrowserKey{"F1", rt::Key::f1},          BrowserKey{"F2", rt::Key::f2},
};

// The pointer codes the page sends: the index into this table.
struct PointerCode {
    std::string_view name;
    platform::PointerKind kind;
};

inline constexpr std::array pointer_codes{
    PointerCode{"press", platform::PointerKind::press},
    PointerCode{"move", platform::PointerKind::move},
    PointerCode{"release", platform::PointerKind::release},
};

// A face the language tables name by its fontconfig pattern, as the page loads it: the CSS
// family and weight the canvas painter asks for, and the file scripts/web-fonts writes.
struct WebFace {
    std::string_view pattern;
    std::string_view family;
    int weight;
    std::string_view file;
};

inline constexpr std::array web_faces{
    WebFace{"DejaVu Sans", "DejaVu Sans", 400, "fonts/DejaVuSans.woff2"},
    WebFace{"DejaVu Sans:style=Bold", "DejaVu Sans", 700, "fonts/DejaVuSans-Bold.woff2"},
    WebFace{"M PLUS 1:style=Medium", "M PLUS 1", 500, "fonts/Mplus1-Medium.woff2"},
    WebFace{"M PLUS 1:style=Bold", "M PLUS 1", 700, "fonts/Mplus1-Bold.woff2"},
};

// A face some language draws in (or its stand-in) that no web face loads; empty when
// every one has its file.
inline std::string_view face_without_file() {
    const auto known = [](std::string_view pattern) {
        for (const WebFace& f : web_faces)
            if (f.pattern == pattern) return true;
        return false;
    };
    for (const lang::LanguageInfo& info : lang::languages) {
        const lang::FontFamily& fonts = lang::family_fonts(info.family);
        for (const rt::Font font :
             {fonts.fuente_30, fonts.fuente_20, fonts.fuente_15, fonts.fuente_12, fonts.fuente_8}) {
            if (!known(font->pattern)) return font->pattern;
            if (!font->fallback.empty() && !known(font->fallback)) return font->fallback;
        }
    }
    return {};
}

// The page's own messages, shown over the canvas or before the game runs.
enum class PageText : std::size_t {
    cannot_start,  // followed by the reason
    stopped,
    already_open,
    thanks,
    play_again,
    try_again,
    loading,
    count
};
inline constexpr std::size_t page_text_count = static_cast<std::size_t>(PageText::count);

struct PageLanguage {
    std::string_view tag;  // the browser's language tag that picks it (its primary subtag)
    std::array<std::string_view, page_text_count> texts;
};

inline constexpr lang::PerLanguage<PageLanguage> page_languages = lang::per_language<PageLanguage>({
    {"en",
     {"Sumfall could not start:",
      "Sumfall stopped on an error. Your progress up to the last level is saved.",
      "Sumfall is already open in another tab or window. Close that one first.",
      "Thanks for playing Sumfall.", "Play again", "Try again", "Loading"}},
    {"es",
     {"Sumfall no pudo arrancar:",
      "Sumfall se detuvo por un error. Tu progreso hasta el último nivel está guardado.",
      "Sumfall ya está abierto en otra pestaña o ventana. Ciérrala primero.",
      "Gracias por jugar a Sumfall.", "Jugar de nuevo", "Reintentar", "Cargando"}},
    {"fr",
     {"Sumfall n'a pas pu démarrer :",
      "Sumfall s'est arrêté sur une erreur. Votre progression jusqu'au dernier niveau est "
      "enregistrée.",
      "Sumfall est déjà ouvert dans un autre onglet ou une autre fenêtre. Fermez-le "
      "d'abord.",
      "Merci d'avoir joué à Sumfall.", "Rejouer", "Réessayer", "Chargement"}},
    {"de",
     {"Sumfall konnte nicht starten:",
      "Sumfall wurde durch einen Fehler beendet. Dein Fortschritt bis zum letzten Level ist "
      "gespeichert.",
      "Sumfall ist schon in einem anderen Tab oder Fenster offen. Schließe es zuerst.",
      "Danke fürs Spielen von Sumfall.", "Nochmal spielen", "Erneut versuchen", "Wird geladen"}},
    {"it",
     {"Sumfall non è riuscito ad avviarsi:",
      "Sumfall si è fermato per un errore. I tuoi progressi fino all'ultimo livello sono "
      "salvati.",
      "Sumfall è già aperto in un'altra scheda o finestra. Chiudi prima quella.",
      "Grazie per aver giocato a Sumfall.", "Gioca ancora", "Riprova", "Caricamento"}},
    {"pt",
     {"O Sumfall não conseguiu iniciar:",
      "O Sumfall parou por causa de um erro. O seu progresso até o último nível está "
      "salvo.",
      "O Sumfall já está aberto em outra aba ou janela. Feche-a primeiro.",
      "Obrigado por jogar Sumfall.", "Jogar de novo", "Tentar de novo", "Carregando"}},
    {"tr",
     {"Sumfall başlatılamadı:",
      "Sumfall bir hata yüzünden durdu. Son seviyeye kadarki ilerlemen kaydedildi.",
      "Sumfall başka bir sekmede veya pencerede zaten açık. Önce onu kapat.",
      "Sumfall oynadığın için teşekkürler.", "Tekrar oyna", "Tekrar dene", "Yükleniyor"}},
    {"ru",
     {"Не удалось запустить Sumfall:",
      "Sumfall остановилась из-за ошибки. Ваш прогресс до последнего уровня сохранён.",
      "Sumfall уже открыта в другой вкладке или окне. Сначала закройте её.",
      "Спасибо за игру в Sumfall.", "Играть снова", "Попробовать снова", "Загрузка"}},
    {"ms",
     {"Sumfall tidak dapat dimulakan:",
      "Sumfall terhenti kerana ralat. Kemajuan anda hingga tahap terakhir telah disimpan.",
      "Sumfall sudah dibuka dalam tab atau tetingkap lain. Tutup yang itu dahulu.",
      "Terima kasih kerana bermain Sumfall.", "Main lagi", "Cuba lagi", "Memuatkan"}},
    {"ja",
     {"Sumfallを開始できませんでした：",
      "エラーのためSumfallが停止しました。最後のレベルまでの進行状況は保存されています。",
      "Sumfallはすでに別のタブまたはウィンドウで開いています。先にそちらを閉じてください。",
      "Sumfallをプレイしていただきありがとうございます。", "もう一度プレイ", "再試行",
      "読み込み中"}},
});

}  // namespace sumfall::app::page_tables
