// Groups and smooth shapes in the scene text: comments around their calls,
// which C and the scene reader pass over, so that the text stays the calls a
// program makes and renders the same:
//
//   // group 1
//   // smooth 1
//   source_list_add(&list, ...);   three calls of a smooth shape
//   ...
//   // end smooth 1
//   source_list_add(&list, ...);
//   // end group 1
//
// In the editor a source of a group carries the group's number as `group`,
// a smooth shape's member the shape's number as `smooth`; the engine reads
// only a source's fields. A group holds sources and smooth shapes; a smooth
// shape is three calls that smoothShape() takes as one, else its calls are
// plain sources. Numbers are written from 1 in the order the groups first
// come; a group or shape whose calls are apart is written in runs under one
// number, and read so.
import { smoothShape } from './smooth_falloff.js';

const MARK = /^\s*(end\s+)?(group|smooth)\s+(\d{1,9})\s*$/;

// The comments and the calls of a text, in order: { mark: { end, what,
// number } } for a comment that is a mark, { call: true } for each
// source_list_add outside comments. The text parses (the engine read it),
// so the only words outside comments are the calls' own.
function marksAndCalls(text) {
    const found = [];
    let at = 0;
    while (at < text.length) {
        const next = text.slice(at).search(/\/\/|\/\*|\bsource_list_add\b/);
        if (next < 0) {
            break;
        }
        at += next;
        if (text.startsWith('source_list_add', at)) {
            found.push({ call: true });
            at += 'source_list_add'.length;
            continue;
        }
        const block = text[at + 1] === '*';
        const end = block ? text.indexOf('*/', at + 2) : text.indexOf('\n', at + 2);
        const stop = end < 0 ? text.length : end;
        const match = MARK.exec(text.slice(at + 2, stop).replace(/\r$/, ''));
        if (match) {
            found.push({ mark: { end: Boolean(match[1]), what: match[2], number: Number(match[3]) } });
        }
        at = block ? stop + 2 : stop;
    }
    return found;
}

// The sources of a text with their groups and smooth shapes as its comments
// say (input: the text, or a file's bytes); sources unchanged when the text
// has no marks.
export function withGroups(input, sources) {
    const text = typeof input === 'string' ? input : new TextDecoder('latin1').decode(input);
    if (!/\b(group|smooth)\b/.test(text)) {
        return sources;
    }
    const open = { group: [], smooth: [] };
    const tags = [];
    for (const { mark, call } of marksAndCalls(text)) {
        if (call) {
            tags.push({ group: open.group.at(-1), smooth: open.smooth.at(-1) });
        } else if (mark.end) {
            const stack = open[mark.what];
            const place = stack.lastIndexOf(mark.number);
            if (place >= 0) {
                stack.splice(place, 1);
            }
        } else {
            open[mark.what].push(mark.number);
        }
    }
    if (tags.length !== sources.length || tags.every((t) => t.group === undefined && t.smooth === undefined)) {
        return sources;
    }
    const tagged = sources.map((source, i) => tagWith(source, tags[i]));
    return keptShapes(tagged);
}

// A source with the tags given (undefined: none), the same object when its
// tags are those already.
export function tagWith(source, { group, smooth }) {
    if (source.group === group && source.smooth === smooth) {
        return source;
    }
    const { group: _g, smooth: _s, ...fields } = source;
    return { ...fields, ...(group === undefined ? {} : { group }), ...(smooth === undefined ? {} : { smooth }) };
}

export const isTagged = (source) => source.group !== undefined || source.smooth !== undefined;

// The indices of each tag's members, by number.
export function membersBy(sources, tag) {
    const members = new Map();
    sources.forEach((source, i) => {
        const number = source[tag];
        if (number !== undefined) {
            if (!members.has(number)) {
                members.set(number, []);
            }
            members.get(number).push(i);
        }
    });
    return members;
}

// The sources with every smooth tag that does not mark a whole shape taken
// away.
export function keptShapes(sources) {
    let result = sources;
    for (const indices of membersBy(sources, 'smooth').values()) {
        if (!smoothShape(indices.map((i) => sources[i]))) {
            result = result === sources ? [...sources] : result;
            for (const i of indices) {
                result[i] = tagWith(result[i], { group: result[i].group, smooth: undefined });
            }
        }
    }
    return result;
}

// The scene text of sources: the engine's calls, a line each (write), with
// the marks of their groups and shapes around them.
export function writeScene(write, sources) {
    const text = write(sources);
    if (!sources.some(isTagged)) {
        return text;
    }
    const calls = text.split('\n');
    const numbers = { group: new Map(), smooth: new Map() };
    const numberOf = (what, id) => {
        if (!numbers[what].has(id)) {
            numbers[what].set(id, numbers[what].size + 1);
        }
        return numbers[what].get(id);
    };
    const lines = [];
    let group;
    let smooth;
    const close = (what, id) => id !== undefined && lines.push(`// end ${what} ${numberOf(what, id)}`);
    sources.forEach((source, i) => {
        if (source.smooth !== smooth || source.group !== group) {
            close('smooth', smooth);
            if (source.group !== group) {
                close('group', group);
                group = source.group;
                if (group !== undefined) {
                    lines.push(`// group ${numberOf('group', group)}`);
                }
            }
            smooth = source.smooth;
            if (smooth !== undefined) {
                lines.push(`// smooth ${numberOf('smooth', smooth)}`);
            }
        }
        lines.push(calls[i]);
    });
    close('smooth', smooth);
    close('group', group);
    return `${lines.join('\n')}\n`;
}

// A number for a new tag, above every one in use.
export function freshNumber(sources, tag) {
    let most = 0;
    for (const source of sources) {
        most = Math.max(most, source[tag] ?? 0);
    }
    return most + 1;
}

// Sources added to a scene (pasted, duplicated) with tags of their own, so
// that a copy of a group is a group of its own: the added sources at
// indices of sources take new numbers, one for each number among them.
export function freshTags(sources, indices) {
    const added = new Set(indices);
    const kept = sources.filter((_, i) => !added.has(i));
    const next = { group: freshNumber(kept, 'group'), smooth: freshNumber(kept, 'smooth') };
    const renamed = { group: new Map(), smooth: new Map() };
    const rename = (tag, number) => {
        if (number === undefined) {
            return undefined;
        }
        if (!renamed[tag].has(number)) {
            renamed[tag].set(number, next[tag]++);
        }
        return renamed[tag].get(number);
    };
    const result = [...sources];
    for (const i of indices) {
        const source = sources[i];
        if (isTagged(source)) {
            result[i] = tagWith(source, { group: rename('group', source.group), smooth: rename('smooth', source.smooth) });
        }
    }
    return result;
}
