// The status line: the words of the last action, "Rendering…" while a
// render takes long, and the summary of the scene on show; and the colour
// of the last source chosen, for the next one added.

// The status line and the colour of the
// last source chosen or coloured, for the next one added. A render that
// takes long says "Rendering…" in place of the last words, and gives them
// back when it ends, so that they are not lost to a slow machine.
export function makeStatus(ui) {
    let colour = { red: 255, green: 150, blue: 40 };
    let busyTimer = 0;
    let replaced = '';
    const status = {
        say: (text) => {
            ui.status.textContent = text;
        },
        lastColour: (source) => {
            if (source) {
                colour = { red: source.red, green: source.green, blue: source.blue };
            }
            return colour;
        },
        busy: (busy) => {
            clearTimeout(busyTimer);
            if (busy) {
                busyTimer = setTimeout(() => {
                    if (ui.status.textContent !== 'Rendering…') {
                        replaced = ui.status.textContent;
                    }
                    status.say('Rendering…');
                }, 150);
            } else if (ui.status.textContent === 'Rendering…') {
                status.say(replaced);
            }
        },
    };
    return status;
}

// The status line's first words, true after every change: the picture's
// size, its sources, the hidden and the selected ones.
export function showSummary(ui, { width, height, sources, hidden, error }, { selection }) {
    const count = sources.length;
    const hiddenCount = hidden.filter(Boolean).length;
    const parts = [`${width} × ${height}`, `${count} source${count === 1 ? '' : 's'}`];
    if (hiddenCount > 0) {
        parts.push(`${hiddenCount} hidden`);
    }
    if (selection.length > 1) {
        parts.push(`${selection.length} selected`);
    }
    const summary = parts.join(', ') + (error ? ' (the text does not parse)' : '') + '.';
    if (ui.summary.textContent !== summary) {
        ui.summary.textContent = summary;
    }
}
