#pragma once
#include <QString>

// How one call to the SMS panel ended: its result text, or why there is none.
class SoapOutcome
{
public:
    enum Status {
        Ok,         // the answer carried the operation's result
        Fault,      // the service answered with a SOAP fault
        Timeout,    // no complete answer within the configured time
        Transport,  // no connection, unknown host, broken connection, TLS failure
        HttpError,  // an HTTP status other than success, without a SOAP fault (an error page)
        Unreadable, // an answer that is not the expected SOAP message
        Aborted,    // dropped by the caller
        TooLarge,   // an answer above the bound the client reads; refused unread
        NoAddress   // the panel's address is not set: nothing left this computer
    };

    Status status = Ok;
    QString result;   // Ok: the text of the operation's result element
    QString detail;   // Fault: the fault string; Transport: the network layer's text
    int httpStatus = 0;
    // Whether the request left this computer: a call that failed after that may still have been
    // taken by the panel (a connection closed before the answer, a time-out).
    bool requestSent = false;

    static SoapOutcome failed(Status why)
    {
        SoapOutcome o;
        o.status = why;
        return o;
    }
    bool ok() const { return status == Ok; }
    // Why the call failed, in Persian, for the user; empty for Ok.
    QString message() const;
};
