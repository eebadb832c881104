// The live picture's steps between the store and the render workers, as one
// rule: what waits, what is in flight and what supersedes.
//
// - Waiting: at most one step. A step asked for while another waits takes its
//   place, the changed sources of both joined (a new list, size or epoch:
//   any source may have changed), and the requests both answer carried on.
// - In flight: at most `mostFlights` steps sent and not yet settled, oldest
//   first; the waiting step is sent when there is room, but never behind a
//   step that keeps bands anew (`whole`: a new list or size, which can take
//   long): it waits, and so can have that step abandoned (the renderer's
//   rule) rather than wait its end in every worker.
// - Settling: a step is taken off the list when it settles, itself, wherever
//   it stands. A step that depends on nothing before it (every band kept anew
//   from the whole list: `fresh`) supersedes every older step still on the
//   list, which is dropped and answers nothing when it settles later; its
//   requests are answered by the newer step. A step that builds on the one
//   before it is handed on only once every older step has been: the steps
//   handed on are drawn in their order, each holding only what changed.
export class StepQueue {
    constructor(mostFlights) {
        this._most = mostFlights;
        this._waiting = null;
        this._flights = [];
    }

    get waiting() {
        return this._waiting;
    }

    // The oldest step in flight, or undefined.
    get oldest() {
        return this._flights[0];
    }

    get inFlight() {
        return this._flights.length;
    }

    get idle() {
        return this._waiting === null && this._flights.length === 0;
    }

    // Asks for a step: { sources, width, height, epoch, changed (a Set of
    // indices, or null: any), extras (the requests it answers) }.
    ask(step) {
        const older = this._waiting;
        const same = older && older.width === step.width && older.height === step.height && older.epoch === step.epoch;
        const changed = !older ? step.changed
            : same && older.changed && step.changed ? new Set([...older.changed, ...step.changed]) : null;
        this._waiting = { ...step, changed, extras: [...(older?.extras ?? []), ...step.extras] };
        return this._waiting;
    }

    // Forgets the waiting step (it was answered another way).
    dropWaiting() {
        this._waiting = null;
    }

    // The waiting step, now in flight, when there is room; else null. The
    // caller says of the flight whether it is `whole` (some band kept anew)
    // and `fresh` (every band) as it sends it.
    send() {
        if (this._waiting === null || this._flights.length >= this._most || this._flights.some((flight) => flight.whole)) {
            return null;
        }
        const flight = { step: this._waiting, whole: false, fresh: false, settled: false, outcome: null };
        this._waiting = null;
        this._flights.push(flight);
        return flight;
    }

    // A flight settled with outcome. Gives the flights to hand on, in their
    // order, each as { step, outcome, extras }: none when this one was
    // dropped, or waits for an older one.
    settle(flight, outcome) {
        const at = this._flights.indexOf(flight);
        if (at < 0) {
            return [];
        }
        Object.assign(flight, { settled: true, outcome });
        if (flight.fresh) {
            const superseded = this._flights.splice(0, at);
            flight.extras = [...superseded.flatMap((older) => older.extras ?? older.step.extras), ...(flight.extras ?? flight.step.extras)];
        }
        const done = [];
        while (this._flights.length > 0 && this._flights[0].settled) {
            const next = this._flights.shift();
            done.push({ step: next.step, outcome: next.outcome, extras: next.extras ?? next.step.extras });
        }
        return done;
    }

    // Drops every flight (the workers were started afresh); their outcomes
    // when they come are not handed on. The waiting step stays.
    dropFlights() {
        this._flights = [];
    }
}
