#include "platform/os/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/os/file_kind.h"

namespace os {
namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "ZeltoSettings 1";
// A settings line holds one value or one key: a megabyte is no setting. Keys nest at most as
// deep as the registry lets them; the tree is written and freed by recursion.
constexpr std::size_t kMaxLine = std::size_t{1} << 20;
constexpr std::size_t kMaxKeyDepth = 512;
// A whole file of settings, a thousand layouts among them, is a few hundred kilobytes and some
// ten thousand keys and values. Past these bounds the file is no settings file: one of hundreds
// of megabytes would take gigabytes and minutes at every start.
constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;
constexpr std::size_t kMaxEntries = std::size_t{1} << 18;

// A name as SameName compares it: ASCII letters without case.
std::string FoldedName(const std::string& s) {
    std::string f = s;
    for (char& c : f)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

// The next line (without its LF) into line; false at the end. A line longer than max stops the
// read there with tooLong set, so a huge line is never held whole.
bool ReadLine(std::istream& in, std::string& line, std::size_t max, bool& tooLong) {
    line.clear();
    tooLong = false;
    // Through the stream, which turns a read error (a folder in the file's place) into its end.
    char c = 0;
    for (;;) {
        if (!in.get(c)) return !line.empty();
        if (c == '\n') return true;
        if (line.size() == max) {
            tooLong = true;
            return true;
        }
        line += c;
    }
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

std::vector<std::string> SplitKey(const std::string& key) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : key) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted string at pos; false on any malformation.
bool Unquote(const std::string& line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) return false;
        const char e = line[pos++];
        if (e == '"' || e == '\\') {
            out += e;
        } else if (e == 'x' && pos + 1 < line.size() && HexDigit(line[pos]) >= 0 &&
                   HexDigit(line[pos + 1]) >= 0) {
            out += static_cast<char>(HexDigit(line[pos]) * 16 + HexDigit(line[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool ParseHex(const std::string& s, std::vector<uint8_t>& bytes) {
    if (s.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

}  // namespace

struct RegValue {
    std::string name;
    TRegDataType type = TRegDataType::rdUnknown;
    std::string text;            // strings
    std::vector<uint8_t> bytes;  // integers (4 bytes, little-endian) and binary data
};

struct RegNode {
    std::string name;
    std::vector<std::unique_ptr<RegNode>> children;
    std::vector<RegValue> values;

    RegNode* Child(const std::string& n) const {
        for (const auto& c : children)
            if (SameName(c->name, n)) return c.get();
        return nullptr;
    }
};

struct RegistryTree {
    RegNode root;
    bool damaged = false;
    std::string problem;  // why a damaged file did not read

    RegNode* Find(const std::vector<std::string>& path) {
        RegNode* node = &root;
        for (const std::string& p : path) {
            node = node->Child(p);
            if (node == nullptr) return nullptr;
        }
        return node;
    }

    RegNode* Create(const std::vector<std::string>& path) {
        RegNode* node = &root;
        for (const std::string& p : path) {
            RegNode* next = node->Child(p);
            if (next == nullptr) {
                node->children.push_back(std::make_unique<RegNode>());
                next = node->children.back().get();
                next->name = p;
            }
            node = next;
        }
        return node;
    }

    void Write(std::ostream& out, const RegNode& node, const std::string& path) const {
        if (&node != &root) {
            out << "[" << Quote(path) << "]\n";
            for (const auto& v : node.values) {
                switch (v.type) {
                    case TRegDataType::rdString:
                    case TRegDataType::rdExpandString:
                        out << (v.type == TRegDataType::rdString ? "s " : "e ") << Quote(v.name) << " "
                            << Quote(v.text) << "\n";
                        break;
                    case TRegDataType::rdInteger:
                        out << "i " << Quote(v.name) << " " << HexBytes(v.bytes) << "\n";
                        break;
                    default: out << "b " << Quote(v.name) << " " << HexBytes(v.bytes) << "\n"; break;
                }
            }
        }
        for (const auto& c : node.children) Write(out, *c, path.empty() ? c->name : path + "\\" + c->name);
    }

    // Reads the file; false (with why in `problem`) for one that is not a settings file. Names are
    // looked up through indexes, so a file of many keys or values reads in time that follows its
    // size.
    bool Parse(std::istream& in) {
        std::string line;
        bool tooLong = false;
        if (!ReadLine(in, line, kMaxLine, tooLong) || tooLong || line != kHeader) {
            problem = "line 1 is not \"" + std::string(kHeader) + "\"";
            return false;
        }
        std::unordered_map<const RegNode*, std::unordered_map<std::string, RegNode*>> children;
        std::unordered_map<const RegNode*, std::unordered_set<std::string>> names;
        RegNode* current = nullptr;
        std::size_t number = 1;
        std::size_t bytes = line.size() + 1, entries = 0;
        const auto fail = [&](const std::string& why) {
            problem = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        while (ReadLine(in, line, kMaxLine, tooLong)) {
            ++number;
            if (tooLong) return fail("longer than " + std::to_string(kMaxLine) + " characters");
            bytes += line.size() + 1;
            if (bytes > kMaxFileBytes)
                return fail("the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
            if (line.empty()) continue;
            if (++entries > kMaxEntries)
                return fail("more than " + std::to_string(kMaxEntries) + " keys and values");
            size_t pos = 0;
            if (line[0] == '[') {
                pos = 1;
                std::string path;
                if (!Unquote(line, pos, path) || pos + 1 != line.size() || line[pos] != ']')
                    return fail("not a key");
                const auto parts = SplitKey(path);
                if (parts.empty()) return fail("not a key");
                if (parts.size() > kMaxKeyDepth)
                    return fail("a key " + std::to_string(parts.size()) + " levels deep; at most " +
                                std::to_string(kMaxKeyDepth));
                RegNode* node = &root;
                for (const std::string& part : parts) {
                    RegNode*& child = children[node][FoldedName(part)];
                    if (child == nullptr) {
                        node->children.push_back(std::make_unique<RegNode>());
                        child = node->children.back().get();
                        child->name = part;
                    }
                    node = child;
                }
                current = node;
                continue;
            }
            if (current == nullptr || line.size() < 2 || line[1] != ' ') return fail("not a value");
            RegValue v;
            pos = 2;
            if (!Unquote(line, pos, v.name) || pos >= line.size() || line[pos] != ' ')
                return fail("not a value");
            ++pos;
            const std::string rest = line.substr(pos);
            switch (line[0]) {
                case 's':
                case 'e': {
                    size_t p = 0;
                    if (!Unquote(rest, p, v.text) || p != rest.size()) return fail("not a string value");
                    v.type = line[0] == 's' ? TRegDataType::rdString : TRegDataType::rdExpandString;
                    break;
                }
                case 'i':
                    if (!ParseHex(rest, v.bytes) || v.bytes.size() != 4) return fail("not an integer value");
                    v.type = TRegDataType::rdInteger;
                    break;
                case 'b':
                    if (!ParseHex(rest, v.bytes)) return fail("not a binary value");
                    v.type = TRegDataType::rdBinary;
                    break;
                default: return fail("not a value");
            }
            if (!names[current].insert(FoldedName(v.name)).second)
                return fail("a value named twice in its key");
            current->values.push_back(std::move(v));
        }
        return true;
    }
};

fs::path DefaultSettingsFile() {
    if (const char* f = std::getenv("ZELTO_SETTINGS_FILE"); f != nullptr && *f != 0) return f;
    fs::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h != nullptr && *h != 0) {
        base = fs::path(h) / ".config";
    } else {
        base = fs::temp_directory_path();
    }
    return base / "WFN" / "Zelto" / "settings.reg";
}

TRegistry::TRegistry(const fs::path& file)
    : file_(file.empty() ? DefaultSettingsFile() : file), tree_(std::make_unique<RegistryTree>()) {
    // A FIFO would block the program until something writes to it, and saving would replace it.
    if (const std::string kind = NotRegularFileKind(file_); !kind.empty()) {
        tree_->damaged = true;
        tree_->problem = "it is " + kind + ", not a regular file";
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;  // no file yet: an empty store
    if (!tree_->Parse(in)) {
        const std::string problem = tree_->problem;
        tree_ = std::make_unique<RegistryTree>();
        tree_->damaged = true;
        tree_->problem = problem;
    }
}

TRegistry::~TRegistry() = default;

bool TRegistry::Damaged() const {
    return tree_->damaged;
}

const std::string& TRegistry::Problem() const {
    return tree_->problem;
}

static std::vector<std::string> Resolve(const std::vector<std::string>& current, const std::string& key) {
    std::vector<std::string> path = !key.empty() && key[0] == '\\' ? std::vector<std::string>{} : current;
    for (auto& p : SplitKey(key)) path.push_back(p);
    return path;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const auto path = Resolve(current_, key);
    RegNode* node = tree_->Find(path);
    if (node == nullptr) {
        if (!canCreate) return false;
        node = tree_->Create(path);
        // A created key is kept at once, as a registry keeps it: readers in other processes (and
        // other stores over the same file) look for keys, not only values. One that cannot be
        // kept on disk is still usable for this run; the next value written to it reports the
        // failure.
        try {
            Changed();
        } catch (const ERegistryException&) {
        }
    }
    current_ = path;
    node_ = node;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    return OpenKey(key, false);
}

void TRegistry::CloseKey() {
    current_.clear();
    node_ = nullptr;
}

bool TRegistry::KeyExists(const std::string& key) const {
    return tree_->Find(Resolve(current_, key)) != nullptr;
}

bool TRegistry::DeleteKey(const std::string& key) {
    const auto path = Resolve(current_, key);
    if (path.empty()) return false;
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    RegNode* parent = tree_->Find(parentPath);
    if (parent == nullptr) return false;
    auto it = std::find_if(parent->children.begin(), parent->children.end(),
                           [&](const auto& c) { return SameName(c->name, path.back()); });
    if (it == parent->children.end()) return false;
    parent->children.erase(it);
    // A deleted current key (or one of its parents) leaves nothing open.
    bool underDeleted = current_.size() >= path.size();
    for (size_t i = 0; underDeleted && i < path.size(); ++i) underDeleted = SameName(current_[i], path[i]);
    if (underDeleted) CloseKey();
    Changed();
    return true;
}

std::string TRegistry::CurrentPath() const {
    std::string s;
    for (const auto& p : current_) s += "\\" + p;
    return s;
}

const RegValue* TRegistry::FindValue(const std::string& name) const {
    if (node_ == nullptr) return nullptr;
    for (const auto& v : node_->values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const {
    return FindValue(name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
    const RegValue* v = FindValue(name);
    return v == nullptr ? TRegDataType::rdUnknown : v->type;
}

bool TRegistry::DeleteValue(const std::string& name) {
    if (node_ == nullptr) return false;
    auto it = std::find_if(node_->values.begin(), node_->values.end(),
                           [&](const RegValue& v) { return SameName(v.name, name); });
    if (it == node_->values.end()) return false;
    node_->values.erase(it);
    Changed();
    return true;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (node_ != nullptr)
        for (const auto& v : node_->values) names.push_back(v.name);
    return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    for (const auto& c : (node_ != nullptr ? node_ : &tree_->root)->children) names.push_back(c->name);
    return names;
}

const RegValue& TRegistry::TypedValue(const std::string& name, TRegDataType type) const {
    const RegValue* v = FindValue(name);
    const bool stringLike = type == TRegDataType::rdString;
    if (v == nullptr || !(v->type == type || (stringLike && v->type == TRegDataType::rdExpandString)))
        throw ERegistryException("Invalid data type for '" + name + "'");
    return *v;
}

std::string TRegistry::ReadString(const std::string& name) const {
    if (FindValue(name) == nullptr) return "";
    return TypedValue(name, TRegDataType::rdString).text;
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
    const RegValue& v = TypedValue(name, TRegDataType::rdInteger);
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | v.bytes[static_cast<size_t>(i)];
    return static_cast<int32_t>(u);
}

bool TRegistry::ReadBool(const std::string& name) const {
    return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const std::string& name) const {
    const RegValue& v = TypedValue(name, TRegDataType::rdBinary);
    if (v.bytes.size() != sizeof(double)) throw ERegistryException("Invalid data type for '" + name + "'");
    double d;
    std::memcpy(&d, v.bytes.data(), sizeof d);
    return d;
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) const {
    return TypedValue(name, TRegDataType::rdBinary).bytes;
}

void TRegistry::PutValue(const std::string& name, TRegDataType type, std::vector<uint8_t> bytes,
                         std::string text) {
    RegNode* node = node_;
    if (node == nullptr) throw ERegistryException("Failed to set data for '" + name + "'");
    auto it = std::find_if(node->values.begin(), node->values.end(),
                           [&](const RegValue& v) { return SameName(v.name, name); });
    if (it == node->values.end()) {
        node->values.push_back(RegValue{name, type, {}, {}});
        it = node->values.end() - 1;
    }
    it->type = type;
    it->bytes = std::move(bytes);
    it->text = std::move(text);
    try {
        Changed();
    } catch (const ERegistryException&) {
        throw ERegistryException("Failed to set data for '" + name + "'");
    }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    PutValue(name, TRegDataType::rdString, {}, value);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    PutValue(name, TRegDataType::rdInteger,
             {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
              static_cast<uint8_t>(u >> 24)},
             {});
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const std::string& name, double value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    PutValue(name, TRegDataType::rdBinary, std::move(bytes), {});
}

void TRegistry::WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value) {
    PutValue(name, TRegDataType::rdBinary, value, {});
}

void TRegistry::BeginUpdate() {
    ++updates_;
}

void TRegistry::EndUpdate() {
    if (updates_ == 0 || --updates_ > 0 || !pending_) return;
    Save();
}

void TRegistry::Changed() {
    if (updates_ > 0)
        pending_ = true;
    else
        Save();
}

namespace {

// The file a save replaces: the settings file, or where it leads when it is a symbolic link (a copy
// kept with the user's other dotfiles), which then stays a link.
fs::path SaveTarget(const fs::path& file) {
    fs::path target = file;
    // As many links as the kernel follows in one path.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
        const fs::path link = fs::read_symlink(target, ec);
        if (ec) return target;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    throw ERegistryException("Cannot write the settings file " + file.string() + ": " + std::strerror(ELOOP));
}

}  // namespace

void TRegistry::Save() {
    if (tree_->damaged)
        throw ERegistryException("The settings file " + file_.string() +
                                 " is damaged and is not overwritten");
    const fs::path target = SaveTarget(file_);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ostringstream text;
    text << kHeader << "\n";
    tree_->Write(text, tree_->root, "");
    // The temporary is always a new file: one someone left at its name is neither truncated nor
    // renamed over the settings, and a link there is not followed.
    fs::path tmp;
    int fd = -1;
    for (int n = 0; fd < 0 && n < 100; ++n) {
        tmp = folder / (target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                        (n == 0 ? "" : "-" + std::to_string(n)));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    // The file keeps its permissions (a private one stays private); a new one gets the user's.
    struct stat old {};
    bool written = fd >= 0;
    if (written && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        written = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The new text reaches the disk before it is renamed over the old file, so a crash or a power
    // cut leaves either the old file or the new one, never a truncated one.
    const std::string bytes = text.str();
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) {
        written = ::close(fd) == 0 && written;
        if (!written) fs::remove(tmp, ec);
    }
    if (!written) throw ERegistryException("Cannot write the settings file " + file_.string());
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw ERegistryException("Cannot write the settings file " + file_.string());
    }
    pending_ = false;
}

}  // namespace os
