// The page's save: data.ini through the INI code into local storage, whole in one call.
#include "platform/web/storage_files.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using sumfall::platform::IniFile;
using sumfall::platform::web::ItemStorage;
using sumfall::platform::web::StorageFiles;

// The stored text lives outside FakeStorage because the IniFile takes ownership of its storage.
// The test can still look at it once that IniFile is gone, and hand it to a second one, as a
// page's storage outlives a visit.
struct Items {
    std::map<std::string, std::string> items;
    int sets = 0;
    bool refuse = false;
};

class FakeStorage final : public ItemStorage {
public:
    explicit FakeStorage(Items& items) : items_(items) {}
    std::optional<std::string> get(const std::string& key) override {
        auto it = items_.items.find(key);
        if (it == items_.items.end()) return std::nullopt;
        return it->second;
    }
    bool set(const std::string& key, const std::string& text) override {
        // Counted before the refusal, so a refused call shows in the count too.
        ++items_.sets;
        // Returning before the map is touched keeps whatever text the key already had.
        if (items_.refuse) return false;
        items_.items[key] = text;
        return true;
    }

private:
    // Not owned: the Items must outlive an IniFile built on them, so the tests declare them first.
    Items& items_;
};

IniFile save_folder(Items& items) {
    return IniFile("sumfall", std::make_unique<StorageFiles>(std::make_unique<FakeStorage>(items)));
}

TEST(WebStorageFiles, ASaveIsOneItemWrittenWholeInOneCallAndReadsBack) {
    Items items;
    {
        // The inner scope destroys this IniFile before the second one opens, so the values read
        // back below must come from the stored item.
        IniFile ini = save_folder(items);
        ini.open("data.ini");
        ini.write_real("mundo_01", "mundo_01", 102);
        ini.write_real("language", "language", 7);
        ASSERT_TRUE(ini.close());
    }
    EXPECT_EQ(items.sets, 1);
    ASSERT_EQ(items.items.size(), 1u);  // no temporary item is ever stored
    ASSERT_EQ(items.items.count("sumfall/data.ini"), 1u);

    IniFile again = save_folder(items);
    again.open("data.ini");
    EXPECT_EQ(again.read_real("mundo_01", "mundo_01", 0), 102);
    EXPECT_EQ(again.read_real("language", "language", 0), 7);
    EXPECT_TRUE(again.close());
    EXPECT_EQ(items.sets, 1);  // nothing written, nothing stored
}

TEST(WebStorageFiles, ARefusedItemLeavesTheOldSaveAndSaysWhy) {
    Items items;
    items.items["sumfall/data.ini"] = "[mundo_01]\nmundo_01=105\n";
    items.refuse = true;  // the page's quota is full
    IniFile ini = save_folder(items);
    ini.open("data.ini");
    ini.write_real("mundo_01", "mundo_01", 106);
    EXPECT_FALSE(ini.close());
    EXPECT_FALSE(ini.error().empty());
    // The text still holds 105, and the size of 1 rules out a leftover under another key.
    EXPECT_EQ(items.items["sumfall/data.ini"], "[mundo_01]\nmundo_01=105\n");
    EXPECT_EQ(items.items.size(), 1u);
}

}  // namespace
