#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A local stand-in for the maker's web service: answers the check, answer
// upload and error report requests with fixed texts, and serves a notice
// page and an installer file for the links it hands out. Only listens on
// 127.0.0.1. Request bodies may hold the candidate's text: they are counted,
// never printed.
class StandInServer : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString latestVersion; // five characters, e.g. "1.0.4"
        QString announcement;  // HTML fragment, may be empty
        QString releaseNotes;  // HTML fragment
        QString reportCode;    // "100" .. "103"
        QByteArray installer;  // bytes served as the Windows installer
    };

    explicit StandInServer(const Settings &settings, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const;
    QString baseUrl() const;

    // The reply to the check request (depends on the port for its links).
    QByteArray checkReply() const;
    // The reply to an error report: the configured code in its status element.
    QByteArray reportReply() const;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QByteArray &method, const QByteArray &target, int bodySize);

    Settings m_settings;
    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> buffers;
};
