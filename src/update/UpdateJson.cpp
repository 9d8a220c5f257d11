/*
 * Turns the server's JSON text into fixed records. ParseObject parses strictly and accepts only an
 * object at the top, so an array fails. ReadText and ReadInt each read one key under the
 * absent-or-null-is-fine rule. Each public parser fills a local record and copies it out only
 * after every key has passed.
 */
#include "update/UpdateJson.h"

#include <json/json.h>

#include <memory>

namespace hk {

namespace {

bool ParseObject(const std::string& text, Json::Value* pRoot) {
    Json::CharReaderBuilder builder;
    // Strict mode rejects comments and any text after the value; the next line allows repeated
    // keys again.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["rejectDupKeys"] = false;  // a repeated key is valid JSON; the last one counts
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), pRoot, &errors)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return pRoot->isObject();
}

// Text field: absent or null leaves *pOut untouched (true); a non-text value fails.
bool ReadText(const Json::Value& obj, const char* key, std::string* pOut) {
    const Json::Value* v = obj.find(key, key + std::strlen(key));
    if (!v || v->isNull()) return true;
    if (!v->isString()) return false;
    *pOut = v->asString();
    return true;
}

bool ReadInt(const Json::Value& obj, const char* key, int* pOut) {
    const Json::Value* v = obj.find(key, key + std::strlen(key));
    if (!v || v->isNull()) return true;
    // isInt accepts only values that fit an int, so a size above the int range fails the reply
    // instead of wrapping.
    if (!v->isInt()) return false;
    const int n = v->asInt();
    if (n < 0) return false;  // a size below zero is not a size
    *pOut = n;
    return true;
}

}  // namespace

bool ParseVersionReply(const std::string& text, VersionReply* pOut) {
    Json::Value root;
    if (!ParseObject(text, &root)) return false;
    VersionReply reply;
    std::string version, online;
    if (!ReadText(root, "version", &version)) return false;
    if (!ReadText(root, "online", &online)) return false;
    CopyField(reply.szVersion, version);
    // Only an exact "Y" or "y" gives 1; "yes" or an absent key gives 0.
    reply.nOnline = (online == "Y" || online == "y") ? 1 : 0;
    *pOut = reply;
    return true;
}

bool ParseFileListReply(const std::string& text, std::vector<FileListEntry>* pOut) {
    Json::Value root;
    if (!ParseObject(text, &root)) return false;
    std::string version;
    if (!ReadText(root, "version", &version)) return false;
    std::vector<FileListEntry> list;
    const Json::Value* files = root.find("fileList", "fileList" + std::strlen("fileList"));
    if (files && !files->isNull()) {
        // An empty array is rejected, while a reply with no "fileList" key succeeds with no files.
        if (!files->isArray() || files->empty()) return false;
        for (const Json::Value& item : *files) {
            if (!item.isObject()) return false;
            FileListEntry e;
            std::string name, saveTo, url;
            if (!ReadText(item, "fileName", &name)) return false;
            if (!ReadText(item, "saveTo", &saveTo)) return false;
            if (!ReadInt(item, "fileSize", &e.nFileSize)) return false;
            if (!ReadText(item, "url", &url)) return false;
            if (!ReadText(item, "signature", &e.signature)) return false;
            CopyField(e.szFileName, name);
            CopyField(e.szSaveTo, saveTo);
            // CopyField cuts without failing: a name over 31 bytes, a save-to over 127 or a URL
            // over 255 is truncated, not rejected.
            CopyField(e.szUrl, url);
            list.push_back(std::move(e));
        }
    }
    *pOut = std::move(list);
    return true;
}

}  // namespace hk
