-- A headless Neovim session against `scenario-tool lsp`, through Neovim's own
-- LSP client: it opens a scenario file with mistakes on the rows given, in
-- the order given; for each it waits for the diagnostic at that row and
-- applies the quick fix offered there (a fix may uncover the next mistake).
-- Then it waits for the diagnostics to clear, formats the buffer and writes
-- it. Every wait is bounded; any failure ends Neovim with a non-zero status.
--
--   SCENARIO_TOOL=.../scenario-tool SCENARIO_FILE=.../LINE_TRAIN-.txt \
--   SCENARIO_ROWS='1 10' nvim --headless -n -i NONE -u test/init.lua
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
package.path = here .. '/../?.lua;' .. package.path

local tool = assert(os.getenv('SCENARIO_TOOL'), 'SCENARIO_TOOL is not set')
local file = assert(os.getenv('SCENARIO_FILE'), 'SCENARIO_FILE is not set')
local rows = {}
for n in assert(os.getenv('SCENARIO_ROWS'), 'SCENARIO_ROWS is not set'):gmatch('%d+') do
  rows[#rows + 1] = tonumber(n) - 1
end
assert(#rows > 0, 'SCENARIO_ROWS names no row')
local wait_ms = 20000

local function say(text)
  io.stderr:write(text .. '\n')
end

local function fail(text)
  say('FAILED: ' .. text)
  vim.cmd('cquit 1')
end

-- The code-action menu: the test takes the one quick fix offered, as the
-- author would; none, or several to choose from, is a failure.
vim.ui.select = function(items, _, on_choice)
  local fixes = {}
  for _, item in ipairs(items) do
    local action = item[2] or item.action or item
    if action.kind == nil or tostring(action.kind):find('^quickfix') then fixes[#fixes + 1] = item end
  end
  if #fixes ~= 1 then
    return fail(#fixes .. ' quick fixes offered where one was expected: ' .. vim.inspect(items))
  end
  on_choice(fixes[1], 1)
end

local function clients(bufnr)
  if vim.lsp.get_clients then
    return vim.lsp.get_clients({ bufnr = bufnr })
  end
  return vim.tbl_values(vim.lsp.buf_get_clients(bufnr))
end

local function line(bufnr, n)
  return vim.api.nvim_buf_get_lines(bufnr, n, n + 1, false)[1] or ''
end

local function describe(diagnostics)
  local out = {}
  for _, d in ipairs(diagnostics) do
    out[#out + 1] = string.format('%d:%d %s', d.lnum + 1, d.col + 1, d.message)
  end
  return table.concat(out, '\n')
end

local function session()
  require('scenario').setup({ cmd = { tool, 'lsp' } })
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  if vim.bo[buf].filetype ~= 'scenario-service' and vim.bo[buf].filetype ~= 'scenario-line' then
    return fail('the file was not taken for a scenario file: ' .. vim.bo[buf].filetype)
  end
  if not vim.wait(wait_ms, function() return #clients(buf) > 0 end, 50) then
    return fail('no language server attached')
  end
  for _, row in ipairs(rows) do
    local misspelt = line(buf, row)

    -- The diagnostic arrives (on open, or after the fix before), at the row
    -- of the mistake.
    local at_row = function()
      return vim.diagnostic.get(buf, { lnum = row })
    end
    if not vim.wait(wait_ms, function() return #at_row() > 0 end, 50) then
      return fail('no diagnostic at row ' .. (row + 1) .. '; got:\n' .. describe(vim.diagnostic.get(buf)))
    end
    say('diagnostic: ' .. describe(at_row()))

    -- Its quick fix, from the code actions offered at that row.
    vim.api.nvim_win_set_cursor(0, { row + 1, 0 })
    if vim.fn.has('nvim-0.8') == 1 then
      vim.lsp.buf.code_action({ context = { only = { 'quickfix' } } })
    else
      vim.lsp.buf.code_action({ only = { 'quickfix' } })
    end
    if not vim.wait(wait_ms, function() return line(buf, row) ~= misspelt end, 50) then
      return fail('the quick fix did not change row ' .. (row + 1) .. ': ' .. misspelt)
    end
    say('fixed: ' .. line(buf, row))
  end
  if not vim.wait(wait_ms, function() return #vim.diagnostic.get(buf) == 0 end, 50) then
    return fail('diagnostics left after the fix:\n' .. describe(vim.diagnostic.get(buf)))
  end

  -- The layout of the exported files, then the file on disk.
  if vim.lsp.buf.format then
    vim.lsp.buf.format({ bufnr = buf, timeout_ms = wait_ms })
  else
    vim.lsp.buf.formatting_sync(nil, wait_ms)
  end
  say('formatted: ' .. line(buf, rows[#rows]))
  vim.cmd('write')
  vim.cmd('qall!')
end

vim.api.nvim_create_autocmd('VimEnter', {
  once = true,
  nested = true, -- so that opening the file runs the file-type autocommands
  callback = function()
    -- The whole session is bounded too.
    vim.defer_fn(function() fail('the session took longer than ' .. (4 * wait_ms) .. ' ms') end, 4 * wait_ms)
    local ok, err = pcall(session)
    if not ok then fail(tostring(err)) end
  end,
})
