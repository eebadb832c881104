// Lets Node import the editor's page modules: the page finds the engine's
// package at editor/engine/, a folder that exists only as the editor's
// server maps it; here it is the built package in GRADIENT_ENGINE_DIR.
import { register } from 'node:module';

register('./engine_alias_hooks.mjs', import.meta.url, { data: { engineDir: process.env.GRADIENT_ENGINE_DIR } });
