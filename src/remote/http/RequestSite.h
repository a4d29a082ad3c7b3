#pragma once
// Whether a request was made by a browser on behalf of a page of another
// site. A page anywhere on the web, opened in a browser on an allowed
// computer, can make that browser submit the send form to this server (an
// image or a form whose address is "sendsms.htm"); the browser says where
// such a request comes from, and this is how the server tells it from the
// served form and from scripted clients:
//
//   Sec-Fetch-Site other than "same-origin" or "none" (another site, or
//   "same-site": another port or name of an allowed machine)  refused
//   Origin "null" (a sandboxed or local page)   refused
//   Origin or Referer naming another host or port   refused
//   a browser's request (see below) without an Origin or Referer naming
//   this server and without Sec-Fetch-Site "same-origin" or "none"   refused
//   none of these headers (curl, scripts)       accepted
//
// Browsers send Sec-Fetch-Site only to addresses they trust (loopback);
// to the machine's name or its address on the network a page that hides
// its own address sends neither Origin nor Referer with an image or a GET
// form. Such a request still shows a browser's marks: a User-Agent with
// "Mozilla/", or any Sec-Fetch-*, Sec-CH-UA* or Upgrade-Insecure-Requests
// header. The served form posts, and a post carries an Origin.
//
// The host a request is addressed to is its Host header, or the address it
// arrived at when there is none, with the port the Host header gives (or
// the port it arrived at without a Host header). The Origin's or Referer's
// port counts as its scheme's default when not written; a Host header
// without a port matches only a scheme's default port.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

struct RequestSiteHeaders {
    // Every value of each header, in the order received.
    QList<QByteArray> host;
    QList<QByteArray> origin;
    QList<QByteArray> referer;
    QList<QByteArray> fetchSite; // Sec-Fetch-Site
    bool browser = false;        // a browser's marks (see above)
};

bool isCrossSiteRequest(const RequestSiteHeaders& headers, const QString& localHost, int localPort);

// What a Host header may name: the addresses of this machine, on any of
// which the server may listen, its names and "localhost".
struct ServerNames {
    QList<QHostAddress> addresses;
    QStringList names; // lower case

    // This machine's, and the address a request arrived at.
    static ServerNames ofThisMachine(const QHostAddress& arrivedAt);
};

// Whether every Host header of a request names this server. A page of
// another site can have its own name pointed at this machine (DNS
// rebinding); its browser then takes the server for that site and sends
// the page's requests, with a matching Origin, addressed to that name. A
// request without a Host header (an HTTP/1.0 caller; browsers always send
// one) is addressed to the address it arrived at.
bool namesThisServer(const RequestSiteHeaders& headers, const ServerNames& own);
