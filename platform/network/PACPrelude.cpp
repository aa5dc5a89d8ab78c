#include "network/PACPrelude.h"

namespace net {

const char* const kPACPrelude = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
    host = String(host); domain = String(domain);
    return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
    return host === hostdom || String(hostdom).lastIndexOf(host + '.', 0) === 0;
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function convert_addr(ip) {
    var p = String(ip).split('.');
    return ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | (p[3] | 0)) >>> 0;
}
function isInNet(host, pattern, mask) {
    var address = /^\d+\.\d+\.\d+\.\d+$/.test(host) ? host : dnsResolve(host);
    if (!address) return false;
    var m = convert_addr(mask);
    return ((convert_addr(address) & m) >>> 0) === ((convert_addr(pattern) & m) >>> 0);
}
var __pacDays = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __pacMonths = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
function __pacArgs(args) {
    var list = Array.prototype.slice.call(args);
    var gmt = list.length > 0 && list[list.length - 1] === 'GMT';
    if (gmt) list.pop();
    return { list: list, now: new Date(), gmt: gmt };
}
function __pacInRange(value, low, high) { return low <= high ? value >= low && value <= high : value >= low || value <= high; }
function weekdayRange() {
    var a = __pacArgs(arguments);
    var day = a.gmt ? a.now.getUTCDay() : a.now.getDay();
    var first = __pacDays.indexOf(a.list[0]);
    var last = a.list.length > 1 ? __pacDays.indexOf(a.list[1]) : first;
    if (first < 0 || last < 0) return false;
    return __pacInRange(day, first, last);
}
function dateRange() {
    var a = __pacArgs(arguments);
    var d = a.gmt ? [a.now.getUTCDate(), a.now.getUTCMonth(), a.now.getUTCFullYear()]
                  : [a.now.getDate(), a.now.getMonth(), a.now.getFullYear()];
    // Each argument is a day (1-31), a month name or a year; the first half
    // of the arguments is the start, the second the end.
    function part(v) {
        if (typeof v === 'string') return { kind: 1, value: __pacMonths.indexOf(v) };
        return v > 31 ? { kind: 2, value: v } : { kind: 0, value: v };
    }
    var parts = a.list.map(part);
    var half = parts.length === 1 ? 1 : parts.length / 2;
    var start = parts.slice(0, half), end = parts.length === 1 ? parts : parts.slice(half);
    function key(ps, values) {
        var ordered = ps.slice().sort(function (x, y) { return y.kind - x.kind; });
        var k = 0;
        for (var j = 0; j < ordered.length; ++j) k = k * 10000 + (values ? values[ordered[j].kind] : ordered[j].value);
        return k;
    }
    return __pacInRange(key(start, d), key(start), key(end));
}
function timeRange() {
    var a = __pacArgs(arguments);
    var now = a.gmt ? a.now.getUTCHours() * 3600 + a.now.getUTCMinutes() * 60 + a.now.getUTCSeconds()
                    : a.now.getHours() * 3600 + a.now.getMinutes() * 60 + a.now.getSeconds();
    var l = a.list, from, to;
    if (l.length === 1) { from = l[0] * 3600; to = from + 3599; }
    else if (l.length === 2) { from = l[0] * 3600; to = l[1] * 3600 - 1; }
    else if (l.length === 4) { from = l[0] * 3600 + l[1] * 60; to = l[2] * 3600 + l[3] * 60 - 1; }
    else if (l.length === 6) { from = l[0] * 3600 + l[1] * 60 + l[2]; to = l[3] * 3600 + l[4] * 60 + l[5]; }
    else return false;
    return __pacInRange(now, from, to);
}
)JS";

}  // namespace net
