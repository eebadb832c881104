// Whether the page is at rest, marked on the body (data-idle) for the
// tests and web/bench/run to wait on: at rest when no part that can be busy
// is (a render, a read, a text in its pause, a frame of views due, the
// page still starting). Each such part adds its question once it is made.
export class PageRest {
    constructor() {
        this._questions = [];
        this._starting = true;
        document.body.dataset.idle = 'false';
    }

    // busy() says whether a part has work under way.
    add(busy) {
        this._questions.push(busy);
    }

    // The page has made every part and taken its first scene.
    started() {
        this._starting = false;
        this.show();
    }

    show() {
        document.body.dataset.idle = String(!this._starting && !this._questions.some((busy) => busy()));
    }
}
