#include "ordercheck.h"

#include <algorithm>
#include <map>

namespace {

const int LINES = 6;

CFGREADING Reading(CFGFILE file, const ORDERFACTS &facts)
{
    CFGREADING how;
    how.File = file;
    how.Suffixes = facts.Suffixes;
    how.Utf8 = facts.Utf8;
    return how;
}

const CFGLINE *LineOf(const CFGTEXT &text, const std::string &key)
{
    for (const CFGLINE &l : text.Lines)
        if (IEquals(l.Key, key))
            return &l;
    return nullptr;
}

void CheckDistributor(const CFGTEXT &text, ORDERFILE &file)
{
    auto say = [&](int line, bool error, const std::string &s) { file.Messages.push_back({line, error, s}); };
    int offered = 0;
    for (int n = 0; n < LINES; n++) {
        std::string num = std::to_string(n);
        const CFGLINE *price = LineOf(text, "Price" + num);
        if (!price || price->Value == "*" || price->Broken)
            continue;
        offered++;
        const CFGLINE *prod = LineOf(text, "Prod" + num);
        if (!prod || prod->Value.empty() || prod->Value == "*")
            say(price->Number, true, "Price" + num + ": line " + num + " is offered, but Prod" + num + " gives it no name");
        const CFGLINE *rule = LineOf(text, "Rule" + num);
        if (!rule || rule->Broken)
            continue;
        for (const std::string &clause : Fields(rule->Value, "|"))
            if ((clause[0] == 'I' || clause[0] == 'X') && clause.size() == 2) {
                const CFGLINE *other = LineOf(text, std::string("Price") + clause[1]);
                if (clause[0] == 'I' && (!other || other->Value == "*"))
                    say(rule->Number, false, "Rule" + num + ": clause " + Quote(clause) + " needs line " + clause.substr(1) +
                                                 ", which this distributor does not offer");
            }
    }
    if (offered == 0)
        say(0, false, "no product line has a price: the customer can order nothing from this distributor");
}

}  // namespace

std::vector<ORDERFILE> CheckOrderFolder(const ORDERFACTS &facts)
{
    std::vector<ORDERFILE> files(1);
    ORDERFILE &order = files[0];
    order.Name = "order.cfg";
    STRING bytes;
    order.Found = facts.Read("order.cfg", bytes);
    if (!order.Found) {
        order.Messages.push_back({0, true, "no order.cfg: the order form would run with no product and no distributor"});
        return files;
    }
    CFGTEXT text;
    text.Read(bytes, Reading(CFG_ORDER, facts));
    order.Ansi = text.Ansi;
    auto say = [&](int line, bool error, const std::string &s) { files[0].Messages.push_back({line, error, s}); };

    // Every language's list counts: each names files the form may load.
    std::vector<std::pair<std::string, int>> named;  // file, line
    for (const CFGLINE *l : text.Of("Distributor")) {
        if (l->Broken)
            continue;
        std::map<std::string, std::string> shown;
        for (const std::string &entry : Fields(l->Value, "|")) {
            std::string name = Field(entry, 0, ";"), title = Field(entry, 1, ";");
            if (name.empty() || title.empty())
                continue;
            auto [at, fresh] = shown.emplace(Lower(title), name);
            if (!fresh)
                say(l->Number, true, "Distributor: " + Quote(title) + " is shown twice (" + Quote(at->second) + " and " + Quote(name) +
                                         "); choosing it always loads the first");
            if (std::none_of(named.begin(), named.end(), [&](const auto &p) { return FoldName(p.first) == FoldName(name); }))
                named.push_back({name, l->Number});
        }
    }
    for (const CFGLINE *l : text.Of("DefaultDistributor"))
        if (!l->Broken && !l->Value.empty() &&
            std::none_of(named.begin(), named.end(), [&](const auto &p) { return FoldName(p.first) == FoldName(l->Value); }))
            say(l->Number, true, "DefaultDistributor: " + Quote(l->Value) + " is none of the files of Distributor");
    order.Messages.insert(order.Messages.end(), text.Messages.begin(), text.Messages.end());

    for (const auto &[name, line] : named) {
        ORDERFILE d;
        d.Name = name;
        STRING content;
        d.Found = facts.Read(name, content);
        if (!d.Found) {
            files[0].Messages.push_back({line, true, "Distributor: " + Quote(name) + " is not beside order.cfg"});
            files.push_back(d);
            continue;
        }
        CFGTEXT dist;
        dist.Read(content, Reading(CFG_DISTRIBUTOR, facts));
        d.Ansi = dist.Ansi;
        d.Messages = dist.Messages;
        CheckDistributor(dist, d);
        files.push_back(d);
    }
    for (ORDERFILE &f : files)
        std::stable_sort(f.Messages.begin(), f.Messages.end(),
                         [](const CFGMESSAGE &a, const CFGMESSAGE &b) { return a.Line < b.Line; });
    return files;
}
