#include "extension/rtf_info_jsonb.h"

extern "C" {
#include "utils/jsonb.h"
#include "utils/numeric.h"
}

#include <cstring>
#include <new>
#include <span>
#include <string_view>

#include "extension/database_encoding.h"
#include "rtf/info/info_fit.h"
#include "rtf/info/info_json.h"

// FitTexts never lets more than kMaxLinks links be kept, so this bounds the elements pushed into
// one array.
static_assert(rtf_info::kMaxLinks * sizeof(JsonbValue) <= MaxAllocSize, "the links' array must fit one allocation");

namespace {

// Members are copied, converted and pushed with an interrupt check every so
// many, so that ten million links go by a few thousand checks.
constexpr std::size_t kMembersPerCheck = 4096;

// The kinds whose text takes room in the shared text area. Both passes of MemberCopier ask this,
// so the bytes measured and the bytes written agree.
bool HasText(InfoMember::Kind kind)
{
    return kind == InfoMember::kText || kind == InfoMember::kString || kind == InfoMember::kLink;
}

// Counts the members and the bytes of their texts; given room for them, also
// copies them there.
class MemberCopier final : public RtfInfoWriter {
public:
    // Null `members` makes a measuring pass. Otherwise both areas must have the sizes such a pass
    // reported for the same info, since Add checks no bounds.
    MemberCopier(InfoMember *members, char *texts) : members_(members), texts_(texts) {}

    std::size_t Count() const { return count_; }
    std::size_t TextBytes() const { return text_bytes_; }

    void Bool(std::string_view key, bool value) override { Add(InfoMember::kBool, key, {}, value ? 1 : 0); }
    void Number(std::string_view key, std::int64_t value) override { Add(InfoMember::kNumber, key, {}, value); }
    void Text(std::string_view key, std::string_view value) override { Add(InfoMember::kText, key, value, 0); }
    void String(std::string_view key, std::string_view value) override { Add(InfoMember::kString, key, value, 0); }
    // Two counts become four members: kCounts, two kNumber and kEnd.
    void Counts(std::string_view key, const std::vector<RtfInfo::PictureCount> &counts) override
    {
        Add(InfoMember::kCounts, key, {}, 0);
        for (const RtfInfo::PictureCount &count : counts)
            Add(InfoMember::kNumber, count.kind, {}, count.count);
        Add(InfoMember::kEnd, {}, {}, 0);
    }
    void BeginLinks(std::string_view key) override { Add(InfoMember::kLinks, key, {}, 0); }
    void Link(std::string_view value) override { Add(InfoMember::kLink, {}, value, 0); }
    void EndLinks() override { Add(InfoMember::kEnd, {}, {}, 0); }

private:
    // Keys are kept by pointer and so must outlive the engine, while texts are copied one after
    // another. Texts "ab" and "c" land at offsets 0 and 3 and bring text_bytes_ to 5, a zero byte
    // after each.
    void Add(InfoMember::Kind kind, std::string_view key, std::string_view text, std::int64_t value)
    {
        if (members_ != nullptr) {
            InfoMember &member = members_[count_];
            member = {kind, static_cast<std::uint32_t>(key.size()), key.data(), nullptr, text.size(), value};
            if (HasText(kind)) {
                member.text = texts_ + text_bytes_;
                std::memcpy(member.text, text.data(), text.size());
                // ConvertTexts passes the text on without its length, so the zero byte is what
                // ends it.
                member.text[text.size()] = '\0';
            }
        }
        ++count_;
        if (HasText(kind))
            text_bytes_ += text.size() + 1;
    }

    InfoMember *members_;
    char *texts_;
    std::size_t count_ = 0;
    std::size_t text_bytes_ = 0;
};

// Exhausted memory comes back as null and becomes a C++ exception, so the engine's objects are
// destroyed on the way out; a server error would jump past their destructors.
void *AllocateOrThrow(std::size_t size)
{
    void *area = MemoryContextAllocExtended(CurrentMemoryContext, size, MCXT_ALLOC_HUGE | MCXT_ALLOC_NO_OOM);
    if (area == nullptr)
        throw std::bad_alloc();
    return area;
}

bool IsAscii(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// The texts in the database's encoding, a character it cannot hold as "?".
// ASCII is the same in every server encoding.
void ConvertTexts(std::span<InfoMember> members)
{
    if (!DatabaseTextIsConverted())
        return;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i % kMembersPerCheck == 0)
            CHECK_FOR_INTERRUPTS();
        InfoMember &member = members[i];
        if (!HasText(member.kind) || IsAscii(member.text, member.length))
            continue;
        // The earlier text is part of one shared area and cannot be freed alone; it stays until
        // the memory context goes.
        member.text = ToDatabaseEncodingReplacing(member.text);
        // The byte count changes with the encoding: "é" takes two bytes in UTF-8 and one in
        // LATIN1.
        member.length = std::strlen(member.text);
    }
}

// The longest start of `text`, of at most `limit` bytes, that ends on a
// character boundary of the database's encoding.
std::size_t WholeCharacters(const char *text, std::size_t limit)
{
    const int encoding = GetDatabaseEncoding();
    // A byte of the form 10xxxxxx continues a character, so the cut moves back until it stands
    // before a first byte. For "aé" (61 C3 A9) and a limit of 2, text[2] is A9, and the result is
    // 1.
    if (encoding == PG_UTF8 || encoding == PG_SQL_ASCII) {
        // The readers write UTF-8, which SQL_ASCII keeps as it is.
        while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
            --limit;
        return limit;
    }
    if (pg_encoding_max_length(encoding) == 1)
        return limit;
    // Elsewhere a character's length shows only at its first byte.
    std::size_t kept = 0;
    // The text must be longer than `limit`, as FitTexts ensures, for the walk to end inside it.
    // With two-byte characters and a limit of 5, `kept` goes 0, 2, 4 and stops there, since 6 is
    // past the limit.
    for (std::size_t characters = 1;; ++characters) {
        if (characters % (std::size_t{1} << 20) == 0)
            CHECK_FOR_INTERRUPTS();
        const std::size_t next = kept + static_cast<std::size_t>(pg_mblen(text + kept));
        if (next > limit)
            return kept;
        kept = next;
    }
}

// Which members a result that would not fit in jsonb leaves out or cuts.
struct Cuts {
    // How many links, counted from the first, go into the array; the keys below are listed under
    // "cut" in the result.
    std::size_t links_kept;
    const char *keys[16];
    std::uint32_t key_lengths[16];
    int count;
};

// Cuts the texts where the whole would not fit: the longest first, every
// text longer than one length cut to it, the links, as one text of their
// total, by leaving out the last ones.
Cuts FitTexts(std::span<InfoMember> members, bool links_left_out)
{
    Cuts cuts{0, {}, {}, 0};
    std::size_t sizes[std::size(cuts.keys)];
    std::size_t text_count = 0;
    std::size_t all_links = 0;
    std::size_t link_count = 0;
    std::size_t links_size = 0;
    const char *links_key = nullptr;
    std::uint32_t links_key_length = 0;
    for (const InfoMember &member : members) {
        // The last slot of `sizes` stays free for the links' total.
        if (member.kind == InfoMember::kText && text_count + 1 < std::size(sizes)) {
            sizes[text_count++] = member.length;
        } else if (member.kind == InfoMember::kLinks) {
            links_key = member.key;
            // The kind is tested first, so all_links counts each link, even past kMaxLinks, while
            // link_count stops there; the difference later marks the links as cut.
            links_key_length = member.key_length;
        } else if (member.kind == InfoMember::kLink && all_links++ < rtf_info::kMaxLinks) {
            ++link_count;
            links_size += member.length + rtf_info::kBytesPerLink;
        }
    }
    sizes[text_count] = links_size;
    const std::size_t longest = rtf_info::LongestKept({sizes, text_count + 1}, rtf_info::kTextBudget);
    cuts.links_kept = link_count;
    for (InfoMember &member : members) {
        // With `longest` at 50, a text of 80 bytes is cut to 50 or slightly less, at a character
        // boundary, and its key is noted; one of 30 stays whole.
        if (member.kind == InfoMember::kText && member.length > longest) {
            member.length = WholeCharacters(member.text, longest);
            cuts.keys[cuts.count] = member.key;
            cuts.key_lengths[cuts.count++] = member.key_length;
        }
    }
    if (links_size > longest) {
        std::size_t kept_size = 0;
        std::size_t kept = 0;
        for (const InfoMember &member : members) {
            if (member.kind != InfoMember::kLink)
                continue;
            // Stops at the first link that does not fit, even if a later one would, because
            // InfoMembersJsonb keeps links by counting from the first. Links costing 40 each
            // against 100 leave two.
            if (kept_size + member.length + rtf_info::kBytesPerLink > longest)
                break;
            kept_size += member.length + rtf_info::kBytesPerLink;
            ++kept;
        }
        cuts.links_kept = kept;
    }
    // Links dropped during the reading count as cut too, even when every link copied here is kept.
    if (cuts.links_kept < all_links || links_left_out) {
        cuts.keys[cuts.count] = links_key;
        cuts.key_lengths[cuts.count++] = links_key_length;
    }
    return cuts;
}

// A member at the object's top level and the members of its value (a
// count or a link each), [begin, end).
struct Entry {
    std::size_t begin;
    std::size_t end;
};

// jsonb's order of keys: the shorter first, then byte by byte.
bool KeyBefore(const InfoMember &a, const InfoMember &b)
{
    if (a.key_length != b.key_length)
        return a.key_length < b.key_length;
    return std::memcmp(a.key, b.key, a.key_length) < 0;
}

// The object's top-level members in jsonb's order of keys, in the current
// memory context: pushed in this order, the server's sort of the object's
// pairs finds them sorted and moves none. The keys are few (the links are
// one member), so insertion sorts them.
std::span<Entry> EntriesInKeyOrder(std::span<const InfoMember> members)
{
    std::size_t count = 0;
    int depth = 0;
    for (const InfoMember &member : members) {
        count += depth == 0 ? 1 : 0;
        depth += member.kind == InfoMember::kCounts || member.kind == InfoMember::kLinks ? 1
                 : member.kind == InfoMember::kEnd                                       ? -1
                                                                                         : 0;
    }
    auto *entries = static_cast<Entry *>(palloc(count * sizeof(Entry)));
    std::size_t filled = 0;
    for (std::size_t i = 0; i < members.size();) {
        const std::size_t begin = i;
        if (members[i].kind == InfoMember::kCounts || members[i].kind == InfoMember::kLinks) {
            while (members[i].kind != InfoMember::kEnd)
                ++i;
        }
        ++i;
        Entry entry{begin, i};
        std::size_t at = filled++;
        for (; at > 0 && KeyBefore(members[begin], members[entries[at - 1].begin]); --at)
            entries[at] = entries[at - 1];
        entries[at] = entry;
    }
    return {entries, count};
}

// The value only points at `text`, which must stay in place until the jsonb is built.
JsonbValue StringValue(const char *text, std::size_t length)
{
    JsonbValue value;
    value.type = jbvString;
    value.val.string.len = static_cast<int>(length);
    value.val.string.val = const_cast<char *>(text);
    return value;
}

}  // namespace

// In a converted database four bytes of UTF-8 may shrink to one, so the reading is told to allow
// for a factor of 4.
RtfInfoLimits InfoReadingLimits()
{
    // A converted text's character may become a single "?".
    return rtf_info::ReadingLimits(DatabaseTextIsConverted() ? 4 : 1);
}

// `copied` is set only after both passes succeed; an interrupted call leaves it as it was and its
// areas to the memory context.
RtfReaderStatus CopyInfoMembers(const RtfInfo &info, const RtfReaderInterruptCheck &interrupt, InfoMembers &copied)
{
    MemberCopier counter(nullptr, nullptr);
    if (!WriteRtfInfo(info, counter, interrupt))
        return RtfReaderStatus::kInterrupted;
    auto *members = static_cast<InfoMember *>(AllocateOrThrow(counter.Count() * sizeof(InfoMember)));
    auto *texts = static_cast<char *>(AllocateOrThrow(counter.TextBytes() + 1));
    MemberCopier copier(members, texts);
    if (!WriteRtfInfo(info, copier, interrupt))
        return RtfReaderStatus::kInterrupted;
    copied = {members, copier.Count(), info.hyperlinks_left_out};
    return RtfReaderStatus::kOk;
}

Datum InfoMembersJsonb(InfoMembers copied)
{
    const std::span<InfoMember> members(copied.members, copied.count);
    ConvertTexts(members);
    const Cuts cuts = FitTexts(members, copied.links_left_out);

    JsonbParseState *state = nullptr;
    pushJsonbValue(&state, WJB_BEGIN_OBJECT, nullptr);
    bool in_links = false;
    std::size_t links = 0;
    std::size_t pushed = 0;
    for (const Entry &entry : EntriesInKeyOrder(members)) {
        for (std::size_t i = entry.begin; i < entry.end; ++i) {
            if (pushed++ % kMembersPerCheck == 0)
                CHECK_FOR_INTERRUPTS();
            const InfoMember &member = members[i];
            if (member.kind == InfoMember::kLink) {
                if (links++ < cuts.links_kept) {
                    JsonbValue link = StringValue(member.text, member.length);
                    pushJsonbValue(&state, WJB_ELEM, &link);
                }
                continue;
            }
            if (member.kind == InfoMember::kEnd) {
                pushJsonbValue(&state, in_links ? WJB_END_ARRAY : WJB_END_OBJECT, nullptr);
                in_links = false;
                continue;
            }
            JsonbValue key = StringValue(member.key, member.key_length);
            pushJsonbValue(&state, WJB_KEY, &key);
            JsonbValue value;
            switch (member.kind) {
            case InfoMember::kBool:
                value.type = jbvBool;
                value.val.boolean = member.value != 0;
                pushJsonbValue(&state, WJB_VALUE, &value);
                break;
            case InfoMember::kNumber:
                value.type = jbvNumeric;
                value.val.numeric = int64_to_numeric(member.value);
                pushJsonbValue(&state, WJB_VALUE, &value);
                break;
            case InfoMember::kCounts:
                pushJsonbValue(&state, WJB_BEGIN_OBJECT, nullptr);
                break;
            case InfoMember::kLinks:
                pushJsonbValue(&state, WJB_BEGIN_ARRAY, nullptr);
                in_links = true;
                break;
            default:
                value = StringValue(member.text, member.length);
                pushJsonbValue(&state, WJB_VALUE, &value);
                break;
            }
        }
    }
    if (cuts.count > 0) {
        JsonbValue key = StringValue("cut", 3);
        pushJsonbValue(&state, WJB_KEY, &key);
        pushJsonbValue(&state, WJB_BEGIN_ARRAY, nullptr);
        for (int i = 0; i < cuts.count; ++i) {
            JsonbValue cut = StringValue(cuts.keys[i], cuts.key_lengths[i]);
            pushJsonbValue(&state, WJB_ELEM, &cut);
        }
        pushJsonbValue(&state, WJB_END_ARRAY, nullptr);
    }
    JsonbValue *object = pushJsonbValue(&state, WJB_END_OBJECT, nullptr);
    return JsonbPGetDatum(JsonbValueToJsonb(object));
}
