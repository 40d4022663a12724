// Starts `scenario-tool lsp` for the line and service descriptions of a
// scenario and restarts it when the program's path changes.
import * as vscode from 'vscode';
import {
  LanguageClient,
  LanguageClientOptions,
  ServerOptions,
  TransportKind,
} from 'vscode-languageclient/node';

const languages = ['scenario-line', 'scenario-service'];
let client: LanguageClient | undefined;

function serverProgram(): string {
  const configured = vscode.workspace.getConfiguration('scenario').get<string>('server.path');
  return configured && configured.trim() !== '' ? configured.trim() : 'scenario-tool';
}

async function start(context: vscode.ExtensionContext): Promise<void> {
  const command = serverProgram();
  const serverOptions: ServerOptions = {
    command,
    args: ['lsp'],
    transport: TransportKind.stdio,
  };
  const clientOptions: LanguageClientOptions = {
    // The server finds a file's partner by name in the same folder, so only
    // files on disk are handed to it.
    documentSelector: languages.map((language) => ({ scheme: 'file', language })),
    outputChannelName: 'Scenario language server',
  };
  client = new LanguageClient('scenario', 'Scenario language server', serverOptions, clientOptions);
  try {
    await client.start();
  } catch (err) {
    const message = err instanceof Error ? err.message : String(err);
    void vscode.window.showErrorMessage(
      `The scenario language server did not start (${command} lsp): ${message}. ` +
        'Set "scenario.server.path" to the scenario-tool program.',
    );
    client = undefined;
  }
  context.subscriptions.push({ dispose: () => void stop() });
}

async function stop(): Promise<void> {
  const running = client;
  client = undefined;
  if (running) await running.stop();
}

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  context.subscriptions.push(
    vscode.commands.registerCommand('scenario.restartServer', async () => {
      await stop();
      await start(context);
    }),
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (event.affectsConfiguration('scenario.server.path')) {
        await stop();
        await start(context);
      }
    }),
  );
  await start(context);
}

export function deactivate(): Promise<void> {
  return stop();
}
