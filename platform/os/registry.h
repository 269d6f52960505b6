#pragma once
// The user's settings store, standing in for the current user's registry: a tree of keys holding
// typed values (text, 32-bit integer, binary bytes), kept in one file under the user's config
// folder. Key and value names match without regard to case and keep the case they were made with.
//
// The file is read when a TRegistry is created and written after each change (to a temporary file
// renamed over the old one, which keeps its permissions; through a symbolic link, the file it
// leads to), or, between BeginUpdate and EndUpdate, once at the end. A key made empty is written
// only with a new file or with the next value. A file that
// does not parse reads as an empty tree and is never written over; a failed write raises
// ERegistryException, so the caller learns that the setting was not kept.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace os {

ZELTO_EXCEPTION_CLASS(ERegistryException, rtl::Exception);

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The settings file: $ZELTO_SETTINGS_FILE when set, else $XDG_CONFIG_HOME (default ~/.config)
// followed by WFN/Zelto/settings.reg.
std::filesystem::path DefaultSettingsFile();

struct RegistryTree;
struct RegValue;
struct RegNode;

class TRegistry {
public:
    // Opens the store in `file` (DefaultSettingsFile() when empty).
    explicit TRegistry(const std::filesystem::path& file = {});
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // A key beginning with '\' is taken from the root, any other from the current key. Opening
    // makes the key current; without canCreate a missing key is not opened (false).
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key) const;
    // Deletes the key with all its subkeys and values; false when it did not exist.
    bool DeleteKey(const std::string& key);
    std::string CurrentPath() const;

    bool ValueExists(const std::string& name) const;
    TRegDataType GetDataType(const std::string& name) const;
    bool DeleteValue(const std::string& name);
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetKeyNames() const;

    // A missing string reads as ""; a value of another type raises "Invalid data type for '<name>'".
    std::string ReadString(const std::string& name) const;
    // A missing value or one of another type raises "Invalid data type for '<name>'".
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    // An 8-byte binary value holding a double.
    double ReadFloat(const std::string& name) const;
    std::vector<uint8_t> ReadBinaryData(const std::string& name) const;

    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteFloat(const std::string& name, double value);
    void WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value);

    // Holds the file back while many values are written: the changes stay in memory and the
    // outermost EndUpdate writes the file once (raising, as a single write does, when that fails).
    // A save of thousands of values would otherwise rewrite the whole file after each one. Changes
    // still held when the store is destroyed are dropped, so a save that stopped half-way leaves
    // the file as it was before it.
    void BeginUpdate();
    void EndUpdate();

    // True when the file existed but could not be read as a settings file (it is left untouched).
    bool Damaged() const;
    // Why a damaged file did not read: the line at fault and what is wrong with it ("line 3:
    // longer than 1048576 characters").
    const std::string& Problem() const;

private:
    const RegValue* FindValue(const std::string& name) const;
    const RegValue& TypedValue(const std::string& name, TRegDataType type) const;
    void PutValue(const std::string& name, TRegDataType type, std::vector<uint8_t> bytes, std::string text);
    // Writes the file now, or marks it to be written by EndUpdate.
    void Changed();
    void Save();

    std::filesystem::path file_;
    std::unique_ptr<RegistryTree> tree_;
    std::vector<std::string> current_;  // path of the open key, from the root; empty = root
    // The open key, kept rather than looked up by its path for each value: a key of a thousand
    // subkeys would make every read and write compare names with all of them. Keys live in their
    // own allocations, so adding or deleting other keys leaves it in place; deleting it (or a
    // parent) closes it.
    RegNode* node_ = nullptr;
    int updates_ = 0;       // BeginUpdate calls not yet ended
    bool pending_ = false;  // changes not yet in the file
};

}  // namespace os
