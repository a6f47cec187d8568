/*
 * Builds the replies of a small dictionary service from two fixed tables and synthesises one tone
 * for its sound links. A query is decoded, its word is compared with the words and then the
 * sentences, and matching rows are added to one XML document; with no match the document holds
 * just its key. The links that soundLink() writes have the shape isSoundPath() accepts, so the two
 * must change together. Nothing is kept between calls.
 */
#include "standindictionary.h"

#include "platform/formencoding.h"

#include <QUrl>
#include <QtEndian>
#include <cmath>

namespace StandInDictionary {

namespace {

// answer() escapes only the example sentence of a row, so the phonetics, part of speech, meaning
// and translation must hold no markup characters such as & or <.
struct Entry
{
    const char *word;
    const char *ukPhonetic;
    const char *usPhonetic;
    const char *partOfSpeech;
    const char *meaning;
    const char *example;
    const char *translation;
};

// Words and sentences the stand-in knows (UTF-8).
const Entry entries[] = {
    {"go", "ɡəʊ", "ɡoʊ", "v.", "去；走；离开", "Let's go home.", "我们回家吧。"},
    {"apple", "ˈæpl", "ˈæpl", "n.", "苹果", "An apple a day keeps the doctor away.",
     "一天一个苹果，医生远离我。"},
    {"ubiquitous", "juːˈbɪkwɪtəs", "juːˈbɪkwɪtəs", "adj.", "无所不在的；普遍存在的",
     "Smartphones are ubiquitous.", "智能手机无处不在。"},
    {"analysis", "əˈnæləsɪs", "əˈnæləsɪs", "n.", "分析；分解", "The analysis took a week.", "分析花了一周。"},
    {"don't", "dəʊnt", "doʊnt", "aux.", "不要（do not 的缩写）", "Don't worry.", "别担心。"},
    {"well-known", "ˌwel ˈnəʊn", "ˌwel ˈnoʊn", "adj.", "众所周知的；著名的", "It is a well-known fact.",
     "这是众所周知的事实。"},
};

struct SentenceEntry
{
    const char *sentence;
    const char *translation;
};

const SentenceEntry sentences[] = {
    {"ice cream", "冰淇淋"},
    {"Time flies.", "光阴似箭。"},
    {"Practice makes perfect.", "熟能生巧。"},
};

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Percent-encoding keeps the word a single path part: don't with the accent uk gives
// /sound/don%27t-uk.wav.
QString soundLink(const QString &baseUrl, const QString &word, const char *accent)
{
    return baseUrl + QStringLiteral("/sound/") + QString::fromLatin1(QUrl::toPercentEncoding(word))
           + QLatin1Char('-') + QLatin1String(accent) + QStringLiteral(".wav");
}

} // namespace

QByteArray answer(const QByteArray &rawQuery, const QString &baseUrl)
{
    // Stays empty when the query has no w field, and an empty word matches no row. The first w
    // wins.
    QString word;
    for (const auto &field : FormEncoding::decode(rawQuery)) {
        if (field.first == QLatin1String("w")) {
            word = field.second;
            break;
        }
    }
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><dict><key>%1</key>").arg(escaped(word));
    // The key repeats the word as decoded, while the match ignores outer spaces and case: " Go "
    // finds go.
    const QString trimmed = word.trimmed();
    for (const Entry &entry : entries) {
        if (trimmed.compare(QString::fromUtf8(entry.word), Qt::CaseInsensitive) != 0)
            continue;
        // One call of arg with all four values fills the marks in a single pass, so a %27 inside a
        // link is not taken for another mark.
        xml += QStringLiteral("<ps>%1</ps><pron>%2</pron><ps>%3</ps><pron>%4</pron>")
                   .arg(QString::fromUtf8(entry.ukPhonetic), escaped(soundLink(baseUrl, trimmed, "uk")),
                        QString::fromUtf8(entry.usPhonetic), escaped(soundLink(baseUrl, trimmed, "us")));
        xml += QStringLiteral("<pos>%1</pos><acceptation>%2</acceptation>")
                   .arg(QString::fromUtf8(entry.partOfSpeech), QString::fromUtf8(entry.meaning));
        xml += QStringLiteral("<sent><orig>%1</orig><trans>%2</trans></sent>")
                   .arg(escaped(QString::fromUtf8(entry.example)), QString::fromUtf8(entry.translation));
    }
    for (const SentenceEntry &entry : sentences) {
        if (trimmed.compare(QString::fromUtf8(entry.sentence), Qt::CaseInsensitive) != 0)
            continue;
        // A sentence's translation comes as its meaning, and again as an example.
        xml += QStringLiteral("<pos></pos><acceptation>%1</acceptation>")
                   .arg(QString::fromUtf8(entry.translation));
        xml += QStringLiteral("<sent><orig>%1</orig><trans>%2</trans></sent>")
                   .arg(escaped(QString::fromUtf8(entry.sentence)), QString::fromUtf8(entry.translation));
    }
    xml += QStringLiteral("</dict>");
    return xml.toUtf8();
}

bool isSoundPath(const QByteArray &path)
{
    return path.startsWith("/sound/") && (path.endsWith("-uk.wav") || path.endsWith("-us.wav"));
}

QByteArray sound()
{
    const int rate = 8000;
    const int samples = rate / 4; // a quarter of a second
    QByteArray data(samples, '\0');
    // Unsigned 8-bit samples rest at 128; the swing of 60 keeps them between 68 and 188, inside a
    // byte.
    for (int i = 0; i < samples; ++i)
        data[i] = char(128 + int(60 * std::sin(2 * M_PI * 660 * i / rate)));
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size leaves out the first 8 bytes: 2000 samples give 2036 for a file of 2044 bytes.
    // At one byte a sample, the byte rate equals the sample rate.
    QByteArray wav = "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1)
                     + le32(rate) + le32(rate) + le16(1) + le16(8) + "data" + le32(quint32(data.size()));
    return wav + data;
}

} // namespace StandInDictionary
