// zelk-standin: a local stand-in for the maker's web service, for trying the
// program without the real service.
//
//   zelk-standin [--port N] [--latest 1.0.4] [--announcement TEXT]
//                [--report-code 100] [--installer FILE] [--configure]
//
// --configure stores the stand-in's address as the program's service
// setting and as the dictionary host (with a key when none is set), so the
// next start of the program talks to it. The stand-in answers dictionary
// look-ups from a small word list and serves a tone for every pronunciation.

#include "standinserver.h"

#include "platform/servicesettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelk-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for the maker's web service (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption latestOption(QStringLiteral("latest"),
                                          QStringLiteral("Latest version to announce (five characters)."),
                                          QStringLiteral("version"), QStringLiteral("1.0.3"));
    const QCommandLineOption announcementOption(QStringLiteral("announcement"),
                                                QStringLiteral("Announcement text (HTML)."),
                                                QStringLiteral("text"),
                                                QStringLiteral("欢迎使用 ZELK 模考系统。"));
    const QCommandLineOption codeOption(QStringLiteral("report-code"),
                                        QStringLiteral("Reply to error reports (100-103)."),
                                        QStringLiteral("code"), QStringLiteral("100"));
    const QCommandLineOption installerOption(QStringLiteral("installer"),
                                             QStringLiteral("File served as the installer."),
                                             QStringLiteral("file"));
    const QCommandLineOption configureOption(QStringLiteral("configure"),
                                             QStringLiteral(
                                                 "Store this address as the program's service setting."));
    parser.addOptions(
        {portOption, latestOption, announcementOption, codeOption, installerOption, configureOption});
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "invalid port" << Qt::endl;
        return 2;
    }
    const QString code = parser.value(codeOption);
    if (code != QLatin1String("100") && code != QLatin1String("101") && code != QLatin1String("102")
        && code != QLatin1String("103")) {
        err << "report code must be 100, 101, 102 or 103" << Qt::endl;
        return 2;
    }

    StandInServer::Settings settings;
    settings.latestVersion = parser.value(latestOption);
    settings.announcement = parser.value(announcementOption);
    settings.releaseNotes = QStringLiteral("<p>修正了若干问题。</p>");
    settings.reportCode = code;
    settings.installer = QByteArrayLiteral("ZELK installer stand-in\n");
    if (parser.isSet(installerOption)) {
        QFile file(parser.value(installerOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read " << file.fileName() << Qt::endl;
            return 2;
        }
        settings.installer = file.readAll();
    }

    StandInServer server(settings);
    if (!server.listen(quint16(port))) {
        err << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    if (parser.isSet(configureOption) && !ServiceSettings::setMakerServiceBase(server.baseUrl())) {
        err << "cannot write the service setting" << Qt::endl;
        return 1;
    }
    // The stand-in also answers the dictionary; any key will do for it.
    if (parser.isSet(configureOption)
        && (!ServiceSettings::setDictionaryHost(QStringLiteral("127.0.0.1:%1").arg(server.port()))
            || (ServiceSettings::dictionaryKey().isEmpty()
                && !ServiceSettings::setDictionaryKey(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"))))) {
        err << "cannot write the dictionary setting" << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "listening on " << server.baseUrl() << Qt::endl;
    return app.exec();
}
