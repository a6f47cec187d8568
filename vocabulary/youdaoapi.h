#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ServiceRequest;
struct ServiceReply;

// Client of the online dictionary: one GET of "/api/dictionary.php" with
// the looked-up text ("w") and the key ("key") from the settings. Each
// owning window has its own client; only the look-up started last is
// answered, an earlier one still on its way is dropped.
class YoudaoAPI : public QObject
{
    Q_OBJECT

public:
    explicit YoudaoAPI(QObject *parent);
    ~YoudaoAPI() override;

    // Starts a look-up of `word` as it comes (no trimming) and returns at once.
    void searchWord(const QString &word);
    // Drops the look-up on its way, if any: no signal comes for it.
    void cancel();
    bool isSearching() const;

signals:
    // Key text, first and last pronunciation link, the HTML answer; emitted
    // once for each non-empty answer.
    void searchWordFinished(QString, QString, QString, QString);
    // No answer: network or HTTP error, time-out, refused or oversized reply.
    void searchWordFailed();

private:
    void handleReply(const ServiceReply &reply);

    QPointer<ServiceRequest> pending;
};
