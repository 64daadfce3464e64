#include "MarrowfenSync/ServiceMenus.h"

#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenSync/FileManagerMenu.h"
#include "MarrowfenSync/OneShot.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/Unicode.h"
#include "Platform/UserFolders.h"

#include <cstdio>
#include <optional>

namespace MarrowfenSync::ServiceMenus {

namespace {

using Platform::FileURL;

class CapturingWorkspace : public Workspace {
public:
    void open(const std::string& openedURL, bool) override { url = openedURL; }
    std::optional<std::string> url;
};

struct Action {
    std::string title;
    std::optional<std::string> icon;
    std::string exec;
};

// The actions of one service menu, in menu order; nullopt stands for a
// separator. Separators never lead, trail or follow each other.
class ActionList {
public:
    void separator() {
        if (!entries_.empty() && entries_.back()) entries_.emplace_back(std::nullopt);
    }
    void add(Action action) { entries_.emplace_back(std::move(action)); }
    std::vector<std::optional<Action>> finished() {
        while (!entries_.empty() && !entries_.back()) entries_.pop_back();
        return std::move(entries_);
    }

private:
    std::vector<std::optional<Action>> entries_;
};

// How the extension's submenus (New File, Send To, Copy as Path) are laid
// out in Dolphin, which nests a service menu one level deep only.
enum class SubmenuLayout {
    // Each becomes a service menu of its own beside the main one, titled
    // "<main title>: <submenu title>", as GNOME Files shows it as a submenu.
    ownMenus,
    // Its items go into the main one after the plain commands, each titled
    // with the submenu's title in front ("Copy as Path › File URL").
    inlined,
};

// One service-menu file: the submenu Dolphin shows and its actions.
struct Section {
    std::string fileName;
    std::string submenuTitle;
    ActionList actions;
};

// "Send To" → "send-to".
std::string fileNamePart(std::string_view title) {
    std::string out;
    for (char c : title) {
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

class Generator {
public:
    Generator(std::string hostPath, FinderSyncEnvironment environment)
        : hostPath_(std::move(hostPath)), finderSync_(controller_, workspace_, std::move(environment)) {
        // A stand-in selection: the menu on items shows the commands that act
        // on a selection, and running a tag tells which option it sends.
        controller_.target = FileURL("/");
        controller_.selection = std::vector<FileURL>{FileURL("/")};
    }

    // The files of one menu kind: the main one named `name`, and with
    // SubmenuLayout::ownMenus one more per submenu, named "<name
    // stem>-<submenu>.desktop".
    std::vector<File> files(MenuKind kind, std::string_view name, std::string_view submenuTitle, SubmenuLayout layout,
                            std::string_view mimeTypes, std::string_view extraKeys) {
        Menu menu = finderSync_.menu(kind);
        std::vector<Section> sections;
        sections.push_back({std::string(name), std::string(submenuTitle), {}});
        const std::string stem(name.substr(0, name.rfind(".desktop")));
        // The plain commands first, then the submenus.
        for (const auto& item : menu.items) {
            if (item.hasAction && !item.submenu) {
                if (auto action = makeAction(kind, item, item.title)) sections.front().actions.add(std::move(*action));
            }
        }
        for (const auto& item : menu.items) {
            if (!item.submenu) continue;
            if (layout == SubmenuLayout::ownMenus) {
                Section own{
                    stem + "-" + fileNamePart(item.title) + ".desktop", besideTitle(submenuTitle, item.title), {}};
                walk(kind, item.submenu->items, "", own.actions);
                sections.push_back(std::move(own));
            } else {
                sections.front().actions.separator();
                walk(kind, item.submenu->items, item.title + " › ", sections.front().actions);
            }
        }
        std::vector<File> out;
        for (auto& section : sections) {
            out.push_back(file(section.fileName, section.submenuTitle, section.actions.finished(), mimeTypes, extraKeys,
                               hostPath_));
        }
        return out;
    }

private:
    static File file(const std::string& name, std::string_view submenuTitle,
                     const std::vector<std::optional<Action>>& entries, std::string_view mimeTypes,
                     std::string_view extraKeys, std::string_view hostPath) {
        std::string keys;
        std::string groups;
        std::size_t index = 0;
        bool afterSeparator = false;
        for (const auto& entry : entries) {
            if (!entry) {
                keys += "_SEPARATOR_;";
                afterSeparator = true;
                continue;
            }
            // Dolphin 22.12 lists a service menu's actions sorted by key,
            // separators included, so all its separators fall in one place:
            // between the keys that sort before "_SEPARATOR_" and those
            // after. The actions before the first separator get upper-case
            // keys, the rest lower-case ones: that one separator then
            // stands after the first group, and the order is the menu's.
            // Later versions keep the listed order and every separator.
            char key[16];
            std::snprintf(key, sizeof key, afterSeparator ? "a%03zu" : "A%03zu", index++);
            keys += key;
            keys += ';';
            groups += "\n[Desktop Action ";
            groups += key;
            groups += "]\nName=" + escapeValue(entry->title) + "\n";
            if (entry->icon) groups += "Icon=" + escapeValue(*entry->icon) + "\n";
            groups += "Exec=" + escapeValue(entry->exec) + "\n";
        }

        std::string text = "[Desktop Entry]\nType=Service\n";
        text += "MimeType=" + std::string(mimeTypes) + "\n";
        text += "X-KDE-Protocols=file\n";
        // Once the host is gone (the program removed, the build folder
        // deleted), the file manager leaves the whole menu out.
        if (Platform::Unicode::isValidUTF8(hostPath)) text += "TryExec=" + escapeValue(hostPath) + "\n";
        text += extraKeys;
        text += "X-KDE-Submenu=" + escapeValue(submenuTitle) + "\n";
        text += "Icon=folder-new\n";
        text += "Actions=" + keys + "\n";
        text += groups;
        return {name, std::move(text)};
    }

    void walk(MenuKind kind, const std::vector<MenuItem>& items, const std::string& prefix, ActionList& actions) {
        for (const auto& item : items) {
            if (item.isSeparator) {
                actions.separator();
            } else if (item.submenu) {
                actions.separator();
                walk(kind, item.submenu->items, prefix + item.title + " › ", actions);
                actions.separator();
            } else if (item.hasAction) {
                if (auto action = makeAction(kind, item, prefix + item.title)) actions.add(std::move(*action));
            }
        }
    }

    std::optional<Action> makeAction(MenuKind kind, const MenuItem& item, const std::string& title) {
        workspace_.url.reset();
        finderSync_.run(item.tag);
        std::optional<std::string> option;
        if (workspace_.url) {
            if (auto command = MarrowfenKit::FinderCommand::fromURL(*workspace_.url)) option = command->option;
        }
        std::string exec = execArgument(hostPath_);
        for (const auto& argument : OneShot::arguments(kind, item.tag, option, MarrowfenKit::CommandOrigin::dolphin))
            exec += " " + execArgument(argument);
        exec += " %F";
        if (!Platform::Unicode::isValidUTF8(title) || !Platform::Unicode::isValidUTF8(exec)) return std::nullopt;
        Action action{title, std::nullopt, std::move(exec)};
        if (item.symbol) action.icon = iconName(*item.symbol);
        return action;
    }

    std::string hostPath_;
    StaticFinderSyncController controller_;
    CapturingWorkspace workspace_;
    FinderSync finderSync_;
};

bool isReserved(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '"':
    case '\'':
    case '\\':
    case '>':
    case '<':
    case '~':
    case '|':
    case '&':
    case ';':
    case '$':
    case '*':
    case '?':
    case '#':
    case '(':
    case ')':
    case '`':
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string escapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += (i == 0 || i + 1 == text.size()) ? "\\s" : " ";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string execArgument(std::string_view argument) {
    bool quoted = argument.empty();
    for (char c : argument) quoted = quoted || isReserved(c);
    std::string out;
    if (quoted) out += '"';
    for (char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    if (quoted) out += '"';
    return out;
}

std::vector<File> files(const std::string& hostPath, FinderSyncEnvironment environment) {
    Generator generator(hostPath, std::move(environment));
    // On items each submenu is a menu of its own, as GNOME Files shows them.
    // The folder's menu keeps them inside: it also shows beside the items'
    // menus for one selected folder, and two more menus there would bury
    // the file manager's own items.
    std::vector<File> out = generator.files(MenuKind::contextualMenuForItems, itemsFileName, itemsSubmenuTitle,
                                            SubmenuLayout::ownMenus, "all/all;", "");
    for (auto& file : generator.files(MenuKind::contextualMenuForContainer, folderFileName, folderSubmenuTitle,
                                      SubmenuLayout::inlined, "inode/directory;", "X-KDE-RequiredNumberOfUrls=1\n")) {
        out.push_back(std::move(file));
    }
    return out;
}

Platform::FileURL standardFolder() {
    return Platform::UserFolders::data().appending("kio/servicemenus");
}

void install(const Platform::FileURL& folder, const std::vector<File>& files) {
    Platform::FileSystem::createDirectories(folder);
    for (const auto& file : files) {
        FileURL url = folder.appending(file.name);
        bool current = false;
        try {
            current =
                Platform::Process::isExecutable(url.path()) && Platform::FileSystem::readFile(url) == file.contents;
        } catch (const std::system_error&) {
            current = false;
        }
        if (!current) Platform::FileSystem::writeFileAtomically(url, file.contents, 0755);
    }
}

bool installed(const Platform::FileURL& folder) {
    for (auto name : {itemsFileName, folderFileName}) {
        if (!Platform::Process::isExecutable(folder.appending(name).path())) return false;
    }
    return true;
}

}  // namespace MarrowfenSync::ServiceMenus
